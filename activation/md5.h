#pragma once
// MD5 message digest (RFC 1321).

#include <cstdint>

constexpr int kMd5DigestSize = 16;

struct Md5Context {
  uint32_t bitCount[2];  // message length in bits, low word first
  uint32_t state[4];     // chaining words A, B, C, D
  uint8_t buffer[64];    // partial block
};

// Starts a digest with the standard initial chaining words.
void InitMd5(Md5Context* context);
// Adds length bytes from data (data may be null when length is 0).
void UpdateMd5(Md5Context* context, const void* data, uint32_t length);
// Pads, appends the bit count and writes the 16 digest bytes; the context is then spent.
void FinishMd5(Md5Context* context, uint8_t digest[kMd5DigestSize]);
// One-shot digest of length bytes from data.
void ComputeMd5(const void* data, uint32_t length, uint8_t digest[kMd5DigestSize]);
