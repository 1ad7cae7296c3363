/*
 * Digests the text with MD5 and writes the 16 digest bytes as 32 hex digits, high half first, so
 * byte 0x3a gives "3a".
 */
#include "activation/fingerprint.h"

#include "activation/md5.h"
#include "device/hex_digits.h"

void ComputeFingerprint(const void* text, uint32_t length, char* out) {
  uint8_t digest[kMd5DigestSize];
  ComputeMd5(text, length, digest);
  for (int i = 0; i < kMd5DigestSize; ++i) {
    out[2 * i] = LowerHexDigit(digest[i] >> 4);
    out[2 * i + 1] = LowerHexDigit(digest[i]);
  }
  out[2 * kMd5DigestSize] = '\0';
}
