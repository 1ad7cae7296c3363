/*
 * Checks that FormatCpuModelText turns the 48 brand bytes into text by joining three 16-byte
 * pieces, each cut at its own first zero. Each case fills the output with 'q' first, so a missing
 * terminator would show as trailing q's in the compared string.
 */
#include "device/cpu_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Builds the 48 brand bytes from three 16-byte pieces given as (possibly shorter) texts
// with embedded zeros; the rest of each piece is zero.
struct Brand {
  unsigned char bytes[kCpuBrandSize] = {};
  Brand(const std::string& first, const std::string& second, const std::string& third) {
    const std::string pieces[3] = {first, second, third};
    // Every text in the cases is at most 16 bytes (for example "Intel(R) Core(TM" is exactly 16),
    // so no piece spills into the next.
    for (int i = 0; i < 3; ++i) std::memcpy(bytes + 16 * i, pieces[i].data(), pieces[i].size());
  }
};

TEST(CpuModelText, PiecesJoinedUpToTheirZeros) {
  using namespace std::string_literals;
  const struct {
    const char* name;
    Brand brand;
    std::string text;
  } cases[] = {
      {"full brand over three pieces", Brand("Intel(R) Core(TM", ") i7-8700 CPU @ ", "3.20GHz"),
       "Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"},
      {"leading spaces stay", Brand("        Intel(R)", " Xeon(R) CPU E5-", "2680 v4 @ 2.40GH"),
       "        Intel(R) Xeon(R) CPU E5-2680 v4 @ 2.40GH"},
      {"ends within the first piece", Brand("QEMU CPU", "", ""), "QEMU CPU"},
      {"a zero ends only its own piece", Brand("AMD\0junk"s, "Ryzen\0more"s, " 7"), "AMDRyzen 7"},
      {"an empty first piece", Brand("", "Second", "Third"), "SecondThird"},
      {"all zero", Brand("", "", ""), ""},
  };
  for (const auto& c : cases) {
    char text[kCpuModelTextSize];
    std::memset(text, 'q', sizeof text);
    FormatCpuModelText(c.brand.bytes, text);
    EXPECT_EQ(std::string(text), c.text) << c.name;
  }
}

// With no zero anywhere all 48 bytes are kept, and the terminator follows them, so
// kCpuModelTextSize must be at least 49.
TEST(CpuModelText, FortyEightBytesWithoutAZero) {
  unsigned char brand[kCpuBrandSize];
  std::memset(brand, 'A', sizeof brand);
  char text[kCpuModelTextSize];
  std::memset(text, 'q', sizeof text);
  FormatCpuModelText(brand, text);
  EXPECT_EQ(std::string(text), std::string(48, 'A'));
}

}  // namespace
