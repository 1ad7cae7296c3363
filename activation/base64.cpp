#include "activation/base64.h"

#include <cstring>

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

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

bool DecodeBase64(const std::string& text, std::string* bytes) {
  if (text.size() % 4 != 0) return false;
  bytes->clear();
  bytes->reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int padding = 0;
    if (last && text[i + 3] == '=') padding = text[i + 2] == '=' ? 2 : 1;
    uint32_t bits = 0;
    for (int j = 0; j < 4; ++j) {
      const int value = j >= 4 - padding ? 0 : Base64Value(static_cast<unsigned char>(text[i + j]));
      if (value < 0) return false;
      bits = bits << 6 | static_cast<uint32_t>(value);
    }
    // Bits that padding drops must be zero, or the text is not what an encoder writes.
    if ((padding == 1 && (bits & 0xff) != 0) || (padding == 2 && (bits & 0xffff) != 0)) {
      return false;
    }
    bytes->push_back(static_cast<char>(bits >> 16));
    if (padding < 2) bytes->push_back(static_cast<char>(bits >> 8));
    if (padding < 1) bytes->push_back(static_cast<char>(bits));
  }
  return true;
}
