/*
 * Checks CleanSerialText, which turns a descriptor's serial text into printable text, and
 * ExtractDriveSerial, which cleans the text found at an offset of a query output into a caller's
 * area. Cleaning reads the text as hex pairs when it can and otherwise keeps the plain text. It
 * then exchanges each pair of bytes when asked and trims blanks, giving empty for text that is
 * neither. The DriveSerial fixture fills the serial area with 'q' so any write shows, even when
 * nothing is returned.
 */
#include "device/serial_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Cleans text placed a few bytes into its source, into an out area of exactly the size
// the header asks for, so that a sanitizer build sees any overrun.
std::string Clean(const std::string& text, bool swap = true) {
  // Four bytes before the text put it at offset 4, showing the offset is counted from the start of
  // the source.
  const std::string source = "JUNK"s + text + '\0';
  // The area is the text's own length plus one for the terminator, with nothing spare after it.
  std::vector<char> out(std::strlen(source.c_str() + 4) + 1, 'q');
  const char* result = CleanSerialText(source.c_str(), 4, swap, out.data());
  EXPECT_EQ(result, out.data());
  return result;
}

TEST(CleanSerialText, WorkedResults) {
  const struct {
    std::string descriptor;
    std::string cleaned;
  } cases[] = {
      {"31303332", "0123"}, {"20204241", "AB"}, {"3A3B", ";:"},   {"XY12", "YX21"},
      {"  XY12  ", "YX21"}, {"1F2E", "F1E2"},   {"AB-1", "BA1-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Clean(c.descriptor), c.cleaned) << c.descriptor;
}

TEST(CleanSerialText, PassesExchangeAndTrim) {
  const struct {
    const char* name;
    std::string descriptor;
    bool swap;
    std::string cleaned;
  } cases[] = {
      {"hex digits of either case", "4a4B", false, "JK"},
      {"white space inside hex counts as 0", "2\t41", true, "A"},
      {"a lone last digit is dropped", "41424", false, "AB"},
      {"an odd count loses the last byte to the exchange", "XYZ", true, "YX"},
      {"an odd count of decoded bytes", "414243", false, "ABC"},
      {"a decoded zero byte ends the text", "41004243", false, "A"},
      {"the exchange counts a decoded zero", "41004243", true, ""},
      {"a tab in a plain text fails both passes", "XY\t12", true, ""},
      {"a byte above 0x7E fails both passes", "AB\xC3\xA9", true, ""},
      {"DEL fails both passes", "AB\x7F", true, ""},
      {"a decoded control byte falls back to plain text", "3101", false, "3101"},
      {"plain text kept as it is without the exchange", "XY12", false, "XY12"},
      {"white space alone is left as it is", "2020", true, "  "},
      {"white space digits decode to zero", "   ", false, ""},
      {"empty", "", true, ""},
  };
  // In "the exchange counts a decoded zero", 41004243 decodes to A, zero, B, C. Exchanging pairs
  // puts the zero first, so the text is empty.
  for (const auto& c : cases) EXPECT_EQ(Clean(c.descriptor, c.swap), c.cleaned) << c.name;
}

// Offsets of zero or below give an empty text in out without the text at the source being used.
TEST(CleanSerialText, OffsetOfZeroOrLessGivesEmpty) {
  const char source[] = "XY12";
  for (int offset : {0, -1, -1000}) {
    char out[8];
    std::memset(out, 'q', sizeof out);
    EXPECT_STREQ(CleanSerialText(source, offset, true, out), "") << offset;
  }
}

class DriveSerial : public ::testing::Test {
 protected:
  std::vector<unsigned char> m_output = std::vector<unsigned char>(kQueryOutputSize, 0);
  char m_serial[kSerialAreaSize];

  DriveSerial() { std::memset(m_serial, 'q', sizeof m_serial); }

  void Place(std::size_t offset, const std::string& text) {
    std::memcpy(m_output.data() + offset, text.data(), text.size());
  }
  unsigned Extract(std::uint32_t offset, unsigned size = kSerialAreaSize) {
    return ExtractDriveSerial(m_output.data(), offset, m_serial, size);
  }
  bool SerialUntouched() const {
    return std::string(m_serial, sizeof m_serial) == std::string(sizeof m_serial, 'q');
  }
};

TEST_F(DriveSerial, CleanedSerialAtItsOffset) {
  const struct {
    const char* name;
    std::uint32_t offset;
    std::string text;
    unsigned length;
    const char* serial;
  } cases[] = {
      {"plain text, exchanged", 36, "XY12", 4, "YX21"},
      // Byte 9999 stays zero; odd: the exchange drops the last.
      {"ending on the output's last byte", 9990, std::string(9, 'A'), 8, "AAAAAAAA"},
  };
  for (const auto& c : cases) {
    std::fill(m_output.begin(), m_output.end(), 0);
    Place(c.offset, c.text);
    EXPECT_EQ(Extract(c.offset), c.length) << c.name;
    EXPECT_STREQ(m_serial, c.serial) << c.name;
  }
}

TEST_F(DriveSerial, NoUsableSerialLeavesTheAreaUntouched) {
  const struct {
    const char* name;
    std::uint32_t offset;
    std::string text;
  } cases[] = {
      {"begins with punctuation", 36, "A.B1"},
      {"decodes to punctuation", 36, "3A3B"},
      {"tab inside a plain text", 36, "XY\t12"},
      {"all white space", 36, "    "},
      {"empty", 36, ""},
      {"no zero before the output's end", 9990, std::string(10, 'A')},
  };
  for (const auto& c : cases) {
    std::fill(m_output.begin(), m_output.end(), 0);
    Place(c.offset, c.text);
    EXPECT_EQ(Extract(c.offset), 0u) << c.name;
    EXPECT_TRUE(SerialUntouched()) << c.name;
  }
}

// Offset 0 means "none", and offsets from the output's last byte upward, up to 0xFFFFFFFF, give
// nothing and leave the area as it was.
TEST_F(DriveSerial, OffsetsThatGiveNoSerial) {
  Place(0, "XY12");  // a text at offset 0 is never read: 0 means "none"
  for (std::uint32_t offset : {0u, 9999u, 10000u, 10001u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
    EXPECT_EQ(Extract(offset), 0u) << offset;
    EXPECT_TRUE(SerialUntouched()) << offset;
  }
}

TEST_F(DriveSerial, LongSerialsAreCutToTheArea) {
  // The longest text the output can hold, far beyond the serial area.
  Place(1, std::string(kQueryOutputSize - 2, 'B'));
  // The text runs from offset 1 to the byte before the last, so its zero is the output's last
  // byte. The copy stops at 255 characters plus the terminator.
  EXPECT_EQ(Extract(1), 255u);
  EXPECT_EQ(std::string(m_serial), std::string(255, 'B'));

  // A size of 10 keeps 9 characters and the terminator.
  EXPECT_EQ(Extract(1, 10), 9u);
  EXPECT_EQ(std::string(m_serial), std::string(9, 'B'));

  std::memset(m_serial, 'q', sizeof m_serial);
  // Sizes 0 and 1 leave no room for a character, so nothing is written, not even a terminator.
  for (unsigned size : {0u, 1u}) {
    EXPECT_EQ(Extract(1, size), 0u) << size;
    EXPECT_TRUE(SerialUntouched()) << size;
  }
}

}  // namespace
