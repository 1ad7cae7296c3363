#include "activation/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

TEST(Base64, EncodesTheReferenceVectors) {
  struct {
    const char* input;
    const char* text;
  } const cases[] = {
      // RFC 4648 section 10.
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& c : cases) {
    char dst[32];
    std::memset(dst, '#', sizeof dst);
    const int32_t length =
        Base64Encode(dst, Bytes(c.input), static_cast<int32_t>(std::strlen(c.input)), sizeof dst);
    EXPECT_EQ(length, static_cast<int32_t>(std::strlen(c.text)));
    EXPECT_STREQ(dst, c.text);
  }
}

// Zero bytes and every six-bit value: the encoder works on the length, not up to a zero byte.
TEST(Base64, EncodesArbitraryBytes) {
  const uint8_t input[] = {0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x00, 0x10,
                           0x83, 0x10, 0x51, 0x87, 0xfb, 0xef, 0xbe, 0x00};
  char dst[64];
  EXPECT_EQ(Base64Encode(dst, input, sizeof input, sizeof dst), 24);
  EXPECT_STREQ(dst, "AAAA////ABCDEFGH++++AA==");
}

TEST(Base64, RefusesWhatDoesNotFit) {
  struct {
    int32_t dstSize;
    int32_t result;
    const char* text;
  } const cases[] = {
      {5, 4, "Zm9v"},  // four characters and the zero byte fit exactly
      {4, kBase64DoesNotFit, ""},
      {1, kBase64DoesNotFit, ""},
      {0, 4, "Zm9v"},  // no limit
  };
  for (const auto& c : cases) {
    char dst[16];
    std::memset(dst, '#', sizeof dst);
    EXPECT_EQ(Base64Encode(dst, Bytes("foo"), 3, c.dstSize), c.result) << c.dstSize;
    EXPECT_STREQ(dst, c.text) << c.dstSize;
    // Nothing beyond dstSize bytes is touched.
    const std::size_t used = c.dstSize > 0 ? c.dstSize : 5;
    EXPECT_EQ(std::string(dst + used, sizeof dst - used), std::string(sizeof dst - used, '#'));
  }
  // The padded last group needs room too.
  char dst[9];
  EXPECT_EQ(Base64Encode(dst, Bytes("fooba"), 5, 8), kBase64DoesNotFit);
  EXPECT_STREQ(dst, "");
  EXPECT_EQ(Base64Encode(dst, Bytes("fooba"), 5, 9), 8);
  EXPECT_STREQ(dst, "Zm9vYmE=");
}

TEST(Base64, RefusesNullArguments) {
  char dst[8] = "#######";
  EXPECT_EQ(Base64Encode(nullptr, Bytes("f"), 1, 8), kBase64NullArgument);
  EXPECT_EQ(Base64Encode(dst, nullptr, 1, 8), kBase64NullArgument);
  EXPECT_STREQ(dst, "#######");
}

TEST(Base64, DecodesOnlyWhatTheEncoderWrites) {
  struct {
    const char* text;
    bool decodes;
    const char* bytes;
  } const cases[] = {
      {"", true, ""},
      {"Zg==", true, "f"},
      {"Zm8=", true, "fo"},
      {"Zm9vYmFy", true, "foobar"},
      {"Zm9vYg==", true, "foob"},
      {"Zg=", false, ""},       // not whole groups
      {"Z===", false, ""},      // three padding characters
      {"Zg==Zg==", false, ""},  // padding before the end
      {"Zh==", false, ""},      // bits the padding drops are not zero
      {"Zm9v\n", false, ""},    // a line ending
      {"Zm 9", false, ""},
      {"Zm-_", false, ""},  // the URL alphabet
  };
  for (const auto& c : cases) {
    std::string bytes;
    EXPECT_EQ(DecodeBase64(c.text, &bytes), c.decodes) << c.text;
    if (c.decodes) {
      EXPECT_EQ(bytes, c.bytes) << c.text;
    }
  }
}

}  // namespace
