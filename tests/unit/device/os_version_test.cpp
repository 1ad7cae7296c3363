/*
 * Checks FormatOsVersionText, which prints a table name for six exact major.minor pairs, then a
 * blank and "major.minor". Any other pair gets no name, only the leading blank and the numbers.
 */
#include "device/os_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(OsVersionText, NamesAndNumbers) {
  const struct {
    std::uint32_t major, minor;
    const char* text;
  } cases[] = {
      {5, 0, "Windows 2000 5.0"},
      {5, 1, "Windows XP 5.1"},
      {6, 0, "Windows 2003 6.0"},
      {5, 2, "windows vista 5.2"},
      {6, 1, "windows 7 6.1"},
      {6, 2, "windows 10 6.2"},
      {6, 3, " 6.3"},
      {10, 0, " 10.0"},
      {0, 0, " 0.0"},
      {1, 6, " 1.6"},  // the pair must match as a whole, not as numbers in the table
      {4294967295u, 4294967295u, " 4294967295.4294967295"},
  };
  // The case with both numbers at 4294967295 shows the text area holds two ten-digit numbers.
  for (const auto& c : cases) {
    char text[kOsVersionTextSize];
    std::memset(text, 'q', sizeof text);
    FormatOsVersionText(c.major, c.minor, text);
    EXPECT_EQ(std::string(text), c.text) << c.major << "." << c.minor;
  }
}

}  // namespace
