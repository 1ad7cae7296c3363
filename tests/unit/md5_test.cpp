/*
 * Checks the MD5 code two ways. ComputeFingerprint's hex text is compared with known digests,
 * including inputs around the padding and block edges. The streaming InitMd5, UpdateMd5 and
 * FinishMd5 calls, fed in pieces, must give the same bytes as one ComputeMd5 call over the whole
 * input.
 */
#include "activation/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "activation/fingerprint.h"

namespace {

std::string HexDigest(const std::string& input) {
  // ComputeFingerprint writes the digits and a zero byte, so the return copies only up to that
  // byte.
  char text[kFingerprintTextSize];
  ComputeFingerprint(input.data(), static_cast<uint32_t>(input.size()), text);
  return text;
}

struct DigestCase {
  std::string input;
  const char* digest;
};

TEST(Md5, MatchesReferenceDigests) {
  // 55 bytes plus the 0x80 padding byte plus the 8-byte length fill exactly 64. From 56 bytes on,
  // the length no longer fits, and a second block is added.
  const DigestCase cases[] = {
      // The RFC 1321 test suite.
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      // Around the 56-byte end of the length field's room and the 64-byte block.
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
      {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
  };
  for (const DigestCase& c : cases) {
    EXPECT_EQ(HexDigest(c.input), c.digest) << "input of " << c.input.size() << " bytes";
  }
}

// Pieces that end inside, exactly at and across block boundaries must not change the digest.
TEST(Md5, PiecewiseUpdatesGiveTheOneShotDigest) {
  std::string input;
  // The bytes vary, so a piece written at the wrong offset changes the digest. 300 bytes is four
  // full blocks plus 44.
  for (int i = 0; i < 300; ++i) input.push_back(static_cast<char>(i * 37 + 11));
  uint8_t expected[kMd5DigestSize];
  ComputeMd5(input.data(), static_cast<uint32_t>(input.size()), expected);

  for (uint32_t piece : {1u, 3u, 55u, 63u, 64u, 65u, 127u}) {
    Md5Context context;
    InitMd5(&context);
    for (std::size_t at = 0; at < input.size(); at += piece) {
      // This clamps the last piece: with pieces of 127, the piece at 254 takes 46.
      const std::size_t take = std::min<std::size_t>(piece, input.size() - at);
      UpdateMd5(&context, input.data() + at, static_cast<uint32_t>(take));
    }
    // An empty update with a null pointer must leave the context unchanged.
    UpdateMd5(&context, nullptr, 0);
    uint8_t digest[kMd5DigestSize];
    FinishMd5(&context, digest);
    EXPECT_EQ(std::string(digest, digest + 16), std::string(expected, expected + 16))
        << "pieces of " << piece;
  }
}

}  // namespace
