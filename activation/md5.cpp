/*
 * Computes MD5 digests. UpdateMd5 gathers bytes into 64-byte blocks in the context's buffer and
 * hands whole blocks to CompressBlocks, which mixes each block into the four chaining words.
 * FinishMd5 pads the last block with the bit count and stores the chaining words as the digest.
 * InitMd5 must come first and FinishMd5 last, after which the context is spent; ComputeMd5 runs
 * all three over one buffer.
 */
#include "activation/md5.h"

#include <cstring>

namespace {

// n is between 4 and 23 at every use here, so neither shift reaches 32.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

// MD5 reads message words and writes the digest little-endian, whatever the host's byte order.
inline uint32_t LoadLittleEndian(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void StoreLittleEndian(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

// The four auxiliary functions; F in the form that needs one operation fewer.
#define MD5_F(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
// G's two terms share no bits, so they can be added separately and computed side by side.
#define MD5_G(x, y, z) (((x) & (z)) + ((y) & ~(z)))
#define MD5_H(x, y, z) ((x) ^ (y) ^ (z))
#define MD5_I(x, y, z) ((y) ^ ((x) | ~(z)))

// Rounds written out in full: fixed shifts and constants let the compiler keep everything in
// registers, which a table-driven loop does not.
// The message word and constant are added first: they do not wait for the previous step.
#define MD5_STEP(f, a, b, c, d, k, s, t) \
  a += x[k] + uint32_t(t);               \
  a += f(b, c, d);                       \
  a = RotateLeft(a, s) + b

// The state words are kept in locals across all blocks and written back once at the end; each
// block's result is added to the words it started from.
void CompressBlocks(uint32_t state[4], const uint8_t* data, std::size_t blockCount) {
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (; blockCount > 0; --blockCount, data += 64) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = LoadLittleEndian(data + 4 * i);
    // Saved for the addition after the 64 steps.
    const uint32_t aa = a, bb = b, cc = c, dd = d;

    MD5_STEP(MD5_F, a, b, c, d, 0, 7, 0xd76aa478);
    MD5_STEP(MD5_F, d, a, b, c, 1, 12, 0xe8c7b756);
    MD5_STEP(MD5_F, c, d, a, b, 2, 17, 0x242070db);
    MD5_STEP(MD5_F, b, c, d, a, 3, 22, 0xc1bdceee);
    MD5_STEP(MD5_F, a, b, c, d, 4, 7, 0xf57c0faf);
    MD5_STEP(MD5_F, d, a, b, c, 5, 12, 0x4787c62a);
    MD5_STEP(MD5_F, c, d, a, b, 6, 17, 0xa8304613);
    MD5_STEP(MD5_F, b, c, d, a, 7, 22, 0xfd469501);
    MD5_STEP(MD5_F, a, b, c, d, 8, 7, 0x698098d8);
    MD5_STEP(MD5_F, d, a, b, c, 9, 12, 0x8b44f7af);
    MD5_STEP(MD5_F, c, d, a, b, 10, 17, 0xffff5bb1);
    MD5_STEP(MD5_F, b, c, d, a, 11, 22, 0x895cd7be);
    MD5_STEP(MD5_F, a, b, c, d, 12, 7, 0x6b901122);
    MD5_STEP(MD5_F, d, a, b, c, 13, 12, 0xfd987193);
    MD5_STEP(MD5_F, c, d, a, b, 14, 17, 0xa679438e);
    MD5_STEP(MD5_F, b, c, d, a, 15, 22, 0x49b40821);

    MD5_STEP(MD5_G, a, b, c, d, 1, 5, 0xf61e2562);
    MD5_STEP(MD5_G, d, a, b, c, 6, 9, 0xc040b340);
    MD5_STEP(MD5_G, c, d, a, b, 11, 14, 0x265e5a51);
    MD5_STEP(MD5_G, b, c, d, a, 0, 20, 0xe9b6c7aa);
    MD5_STEP(MD5_G, a, b, c, d, 5, 5, 0xd62f105d);
    MD5_STEP(MD5_G, d, a, b, c, 10, 9, 0x02441453);
    MD5_STEP(MD5_G, c, d, a, b, 15, 14, 0xd8a1e681);
    MD5_STEP(MD5_G, b, c, d, a, 4, 20, 0xe7d3fbc8);
    MD5_STEP(MD5_G, a, b, c, d, 9, 5, 0x21e1cde6);
    MD5_STEP(MD5_G, d, a, b, c, 14, 9, 0xc33707d6);
    MD5_STEP(MD5_G, c, d, a, b, 3, 14, 0xf4d50d87);
    MD5_STEP(MD5_G, b, c, d, a, 8, 20, 0x455a14ed);
    MD5_STEP(MD5_G, a, b, c, d, 13, 5, 0xa9e3e905);
    MD5_STEP(MD5_G, d, a, b, c, 2, 9, 0xfcefa3f8);
    MD5_STEP(MD5_G, c, d, a, b, 7, 14, 0x676f02d9);
    MD5_STEP(MD5_G, b, c, d, a, 12, 20, 0x8d2a4c8a);

    MD5_STEP(MD5_H, a, b, c, d, 5, 4, 0xfffa3942);
    MD5_STEP(MD5_H, d, a, b, c, 8, 11, 0x8771f681);
    MD5_STEP(MD5_H, c, d, a, b, 11, 16, 0x6d9d6122);
    MD5_STEP(MD5_H, b, c, d, a, 14, 23, 0xfde5380c);
    MD5_STEP(MD5_H, a, b, c, d, 1, 4, 0xa4beea44);
    MD5_STEP(MD5_H, d, a, b, c, 4, 11, 0x4bdecfa9);
    MD5_STEP(MD5_H, c, d, a, b, 7, 16, 0xf6bb4b60);
    MD5_STEP(MD5_H, b, c, d, a, 10, 23, 0xbebfbc70);
    MD5_STEP(MD5_H, a, b, c, d, 13, 4, 0x289b7ec6);
    MD5_STEP(MD5_H, d, a, b, c, 0, 11, 0xeaa127fa);
    MD5_STEP(MD5_H, c, d, a, b, 3, 16, 0xd4ef3085);
    MD5_STEP(MD5_H, b, c, d, a, 6, 23, 0x04881d05);
    MD5_STEP(MD5_H, a, b, c, d, 9, 4, 0xd9d4d039);
    MD5_STEP(MD5_H, d, a, b, c, 12, 11, 0xe6db99e5);
    MD5_STEP(MD5_H, c, d, a, b, 15, 16, 0x1fa27cf8);
    MD5_STEP(MD5_H, b, c, d, a, 2, 23, 0xc4ac5665);

    MD5_STEP(MD5_I, a, b, c, d, 0, 6, 0xf4292244);
    MD5_STEP(MD5_I, d, a, b, c, 7, 10, 0x432aff97);
    MD5_STEP(MD5_I, c, d, a, b, 14, 15, 0xab9423a7);
    MD5_STEP(MD5_I, b, c, d, a, 5, 21, 0xfc93a039);
    MD5_STEP(MD5_I, a, b, c, d, 12, 6, 0x655b59c3);
    MD5_STEP(MD5_I, d, a, b, c, 3, 10, 0x8f0ccc92);
    MD5_STEP(MD5_I, c, d, a, b, 10, 15, 0xffeff47d);
    MD5_STEP(MD5_I, b, c, d, a, 1, 21, 0x85845dd1);
    MD5_STEP(MD5_I, a, b, c, d, 8, 6, 0x6fa87e4f);
    MD5_STEP(MD5_I, d, a, b, c, 15, 10, 0xfe2ce6e0);
    MD5_STEP(MD5_I, c, d, a, b, 6, 15, 0xa3014314);
    MD5_STEP(MD5_I, b, c, d, a, 13, 21, 0x4e0811a1);
    MD5_STEP(MD5_I, a, b, c, d, 4, 6, 0xf7537e82);
    MD5_STEP(MD5_I, d, a, b, c, 11, 10, 0xbd3af235);
    MD5_STEP(MD5_I, c, d, a, b, 2, 15, 0x2ad7d2bb);
    MD5_STEP(MD5_I, b, c, d, a, 9, 21, 0xeb86d391);

    a += aa;
    b += bb;
    c += cc;
    d += dd;
  }
  state[0] = a;
  state[1] = b;
  state[2] = c;
  state[3] = d;
}

}  // namespace

void InitMd5(Md5Context* context) {
  context->bitCount[0] = 0;
  context->bitCount[1] = 0;
  context->state[0] = 0x67452301;
  context->state[1] = 0xefcdab89;
  context->state[2] = 0x98badcfe;
  context->state[3] = 0x10325476;
}

void UpdateMd5(Md5Context* context, const void* data, uint32_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(data);
  // The bytes already in the buffer: the total byte count mod 64. The low word alone gives it,
  // because 2^32 bits is a whole number of 512-bit blocks.
  uint32_t used = (context->bitCount[0] >> 3) & 63;
  // length << 3 loses length's top three bits; length >> 29 moves them into the high word, and a
  // low word smaller than before means it wrapped and carries one. Example: length 0x20000000
  // gives 0 in the low word and adds 1 to the high word.
  const uint32_t bitsLow = context->bitCount[0] + (length << 3);
  context->bitCount[1] += (length >> 29) + (bitsLow < context->bitCount[0] ? 1 : 0);
  context->bitCount[0] = bitsLow;

  if (used != 0) {
    const uint32_t room = 64 - used;
    // Not enough input to fill the block: the bytes wait in the buffer and nothing is compressed.
    if (length < room) {
      if (length != 0) std::memcpy(context->buffer + used, input, length);
      return;
    }
    std::memcpy(context->buffer + used, input, room);
    CompressBlocks(context->state, context->buffer, 1);
    input += room;
    length -= room;
  }
  // Whole blocks are compressed straight from the input without copying; length & ~63u is the
  // number of bytes they cover.
  if (length >= 64) {
    CompressBlocks(context->state, input, length / 64);
    input += length & ~63u;
    length &= 63;
  }
  // The remainder, under 64 bytes, starts the buffer afresh for the next call.
  if (length != 0) std::memcpy(context->buffer, input, length);
}

void FinishMd5(Md5Context* context, uint8_t digest[kMd5DigestSize]) {
  uint8_t lengthField[8];
  // The bit count, low word first, goes into the last eight bytes of the final block.
  StoreLittleEndian(lengthField, context->bitCount[0]);
  StoreLittleEndian(lengthField + 4, context->bitCount[1]);

  // One 0x80 byte, then zeros up to 56 bytes modulo 64, then the 64-bit bit count.
  uint32_t used = (context->bitCount[0] >> 3) & 63;
  context->buffer[used++] = 0x80;
  // Fewer than eight bytes remain for the count, so a block of padding alone follows. Example:
  // with 56 bytes buffered, 0x80 goes to byte 56 and used becomes 57, so the block is zeroed to 64
  // and compressed, and the count goes into a fresh block of zeros. With 55 buffered, used becomes
  // 56 and everything fits in one block.
  if (used > 56) {
    std::memset(context->buffer + used, 0, 64 - used);
    CompressBlocks(context->state, context->buffer, 1);
    used = 0;
  }
  std::memset(context->buffer + used, 0, 56 - used);
  std::memcpy(context->buffer + 56, lengthField, 8);
  CompressBlocks(context->state, context->buffer, 1);

  // The digest is A, B, C, D in turn, each written low byte first.
  for (int i = 0; i < 4; ++i) StoreLittleEndian(digest + 4 * i, context->state[i]);
}

// The context lives on the stack; by its type, length is at most 2^32 - 1 bytes.
void ComputeMd5(const void* data, uint32_t length, uint8_t digest[kMd5DigestSize]) {
  Md5Context context;
  InitMd5(&context);
  UpdateMd5(&context, data, length);
  FinishMd5(&context, digest);
}
