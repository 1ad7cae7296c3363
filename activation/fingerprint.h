#pragma once
// Device fingerprints: the MD5 digest of a text as lower-case hexadecimal digits.

#include <cstdint>

constexpr int kFingerprintTextSize = 33;

// Writes the digest of length bytes from text to out (at least kFingerprintTextSize bytes): 32
// lower-case hexadecimal digits, the digest bytes in order, high half first, then a zero byte.
void ComputeFingerprint(const void* text, uint32_t length, char* out);
