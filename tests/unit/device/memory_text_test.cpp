/*
 * Checks FormatMemoryText, which shows total physical bytes as whole GiB plus whole MiB in
 * hundredths. It drops any remainder under one MiB and rounds the hundredths half up.
 */
#include "device/memory_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr std::uint64_t kGiB = 1ull << 30;
constexpr std::uint64_t kMiB = 1ull << 20;

TEST(MemoryText, WholeGibPlusWholeMibRoundedHalfUp) {
  const struct {
    std::uint64_t totalPhys;
    const char* text;
  } cases[] = {
      {8589934592ull, "total 8.00 GB"},
      {17058553856ull, "total 15.89 GB"},
      {8589934591ull, "total 8.00 GB"},  // 1023 MiB and a part: the part is dropped
      {4 * kGiB + 5 * kMiB, "total 4.00 GB"},
      {4 * kGiB + 6 * kMiB, "total 4.01 GB"},
      {15 * kGiB + 128 * kMiB, "total 15.13 GB"},  // exactly 15.125: the tie goes up
      {2 * kGiB + 640 * kMiB, "total 2.63 GB"},    // exactly 2.625
      {kGiB + 1023 * kMiB, "total 2.00 GB"},       // 1.999: rounds into the next whole
      {kMiB - 1, "total 0.00 GB"},
      {0, "total 0.00 GB"},
      {~0ull, "total 17179869184.00 GB"},
  };
  // For 17058553856: 15 GiB is 16106127360, and the rest is 908 MiB and 319488 bytes. The bytes
  // are dropped, and 908/1024 = 0.8867 gives 15.89.
  for (const auto& c : cases) {
    char text[kMemoryTextSize];
    std::memset(text, 'q', sizeof text);
    FormatMemoryText(c.totalPhys, text);
    EXPECT_EQ(std::string(text), c.text) << c.totalPhys;
  }
}

}  // namespace
