#include "activation/base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

int32_t Base64Encode(char* dst, const uint8_t* src, int32_t srcLength, int32_t dstSize) {
  if (dst == nullptr || src == nullptr) return kBase64NullArgument;
  if (dstSize > 0) std::memset(dst, 0, static_cast<std::size_t>(dstSize));

  const int32_t inputLength = srcLength > 0 ? srcLength : 0;
  const int32_t wholeGroups = inputLength / 3;
  const int32_t tail = inputLength % 3;
  const int32_t allGroups = wholeGroups + (tail != 0 ? 1 : 0);
  // Each group of four characters must leave room for the zero byte, so the groups that fit
  // are known before the loop; the loop itself needs no size test.
  int32_t fittingGroups = allGroups;
  if (dstSize != 0) {
    const int32_t limit = dstSize > 0 ? (dstSize - 1) / 4 : 0;
    if (limit < fittingGroups) fittingGroups = limit;
  }
  const int32_t loopGroups = fittingGroups < wholeGroups ? fittingGroups : wholeGroups;

  char* out = dst;
  const uint8_t* in = src;
  for (int32_t g = 0; g < loopGroups; ++g, in += 3, out += 4) {
    const uint32_t bits = uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = kAlphabet[(bits >> 6) & 63];
    out[3] = kAlphabet[bits & 63];
  }
  // The groups written so far stay in dst; only the first byte is cleared.
  if (fittingGroups < allGroups) {
    dst[0] = '\0';
    return kBase64DoesNotFit;
  }

  if (tail != 0) {
    const uint32_t bits = uint32_t(in[0]) << 16 | (tail == 2 ? uint32_t(in[1]) << 8 : 0);
    out[0] = kAlphabet[bits >> 18];
    out[1] = kAlphabet[(bits >> 12) & 63];
    out[2] = tail == 2 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[3] = '=';
    out += 4;
  }
  *out = '\0';
  return static_cast<int32_t>(out - dst);
}
