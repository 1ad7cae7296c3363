#include "activation/fingerprint.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Fingerprint(const char* text, uint32_t length) {
  char out[kFingerprintTextSize + 8];
  std::memset(out, '#', sizeof out);
  ComputeFingerprint(text, length, out);
  // 32 digits and the zero byte, nothing written after them.
  EXPECT_EQ(out[32], '\0');
  EXPECT_EQ(std::string(out + 33, 8), std::string(8, '#'));
  return std::string(out);
}

TEST(Fingerprint, IsTheDigestOfTheAddressText) {
  struct {
    const char* text;
    uint32_t length;
    const char* fingerprint;
  } const cases[] = {
      {"00-1A-2B-3C-4D-5E", 17, "3542869c3b6ec293a0013a9484664e4d"},
      // The text, not the address bytes: another case of the digits is another fingerprint.
      {"00-1a-2b-3c-4d-5e", 17, "42c9d4bdffc80b9967d398cd541ab2aa"},
      // Only length bytes count.
      {"00-1A-2B-3C-4D-5E", 8, "965e5c024f7e0c2ab8c62c27392a742d"},
      {"00-1A-2B-3C-4D-5E", 0, "d41d8cd98f00b204e9800998ecf8427e"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Fingerprint(c.text, c.length), c.fingerprint) << c.text << " / " << c.length;
  }
}

TEST(Fingerprint, IsAlwaysLowerCaseHexadecimal) {
  for (const char* text : {"FF-FF-FF-FF-FF-FF", "aB-cD-eF-01-23-45", "\xff\x80"}) {
    const std::string fingerprint = Fingerprint(text, static_cast<uint32_t>(std::strlen(text)));
    ASSERT_EQ(fingerprint.size(), 32u);
    EXPECT_EQ(fingerprint.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  }
}

}  // namespace
