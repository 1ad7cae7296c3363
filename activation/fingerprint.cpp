#include "activation/fingerprint.h"

#include "activation/md5.h"

void ComputeFingerprint(const void* text, uint32_t length, char* out) {
  static const char kDigits[] = "0123456789abcdef";
  uint8_t digest[kMd5DigestSize];
  ComputeMd5(text, length, digest);
  for (int i = 0; i < kMd5DigestSize; ++i) {
    out[2 * i] = kDigits[digest[i] >> 4];
    out[2 * i + 1] = kDigits[digest[i] & 15];
  }
  out[2 * kMd5DigestSize] = '\0';
}
