#include "device/hex_digits.h"

#include <gtest/gtest.h>

namespace {

// The characters on each side of the digit ranges, and a code page's byte that some
// locales call a digit: a range off by one would take a neighbour.
TEST(HexDigitValue, DigitsOfEitherCaseAndNothingBesideThem) {
  struct Case {
    char c;
    int value;       // HexDigitValue
    int lowerValue;  // LowerHexDigitValue
  } const cases[] = {
      {'0', 0, 0},   {'9', 9, 9},   {'A', 10, -1},  {'F', 15, -1},    {'a', 10, 10},
      {'f', 15, 15}, {'/', -1, -1}, {':', -1, -1},  {'@', -1, -1},    {'G', -1, -1},
      {'`', -1, -1}, {'g', -1, -1}, {'\0', -1, -1}, {'\xB2', -1, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
    EXPECT_EQ(LowerHexDigitValue(c.c), c.lowerValue) << static_cast<int>(c.c);
  }
}

TEST(HexDigit, TakesTheLowFourBitsOnly) {
  for (unsigned value = 0; value < 16; ++value) {
    EXPECT_EQ(HexDigitValue(UpperHexDigit(value)), static_cast<int>(value));
    EXPECT_EQ(LowerHexDigitValue(LowerHexDigit(value)), static_cast<int>(value));
    EXPECT_EQ(UpperHexDigit(value + 0xF0), UpperHexDigit(value));
  }
  EXPECT_EQ(UpperHexDigit(0x0B), 'B');
  EXPECT_EQ(LowerHexDigit(0x0B), 'b');
}

}  // namespace
