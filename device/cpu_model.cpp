#include "device/cpu_model.h"

#include <cstring>

void FormatCpuModelText(const unsigned char* brand, char* text) {
  constexpr std::size_t kPieceSize = kCpuBrandSize / 3;
  static_assert(kCpuBrandSize < kCpuModelTextSize, "the whole brand fits the text");
  std::size_t length = 0;
  // A zero byte ends only its own piece: the following pieces are still appended.
  for (std::size_t piece = 0; piece < 3; ++piece) {
    const unsigned char* start = brand + piece * kPieceSize;
    const void* zero = std::memchr(start, 0, kPieceSize);
    const std::size_t pieceLength =
        zero ? static_cast<const unsigned char*>(zero) - start : kPieceSize;
    std::memcpy(text + length, start, pieceLength);
    length += pieceLength;
  }
  text[length] = '\0';
}
