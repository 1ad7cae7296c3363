// Arbitrary query outputs and serial offsets through the drive-serial extraction, and
// arbitrary texts and offsets through CleanSerialText. Every buffer is allocated at its
// exact size, so the sanitizers see any read or write outside it.
//
// Input: offset (4 bytes, little-endian), fill byte, serial-area size byte, then the
// leading bytes of the query output; the rest of the output is the fill byte, which
// lets short inputs make outputs without a zero byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "device/serial_text.h"

namespace {

bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

void Check(bool condition) {
  if (!condition) std::abort();
}

void FuzzExtract(std::uint32_t offset, unsigned char fill, unsigned size, const std::uint8_t* data,
                 std::size_t length) {
  std::vector<unsigned char> output(kQueryOutputSize, fill);
  std::memcpy(output.data(), data, length < kQueryOutputSize ? length : kQueryOutputSize);
  std::vector<char> serial(size, '\xA5');

  const unsigned n = ExtractDriveSerial(output.data(), offset, serial.data(), size);
  if (n == 0) {
    for (char c : serial) Check(c == '\xA5');
    return;
  }
  Check(n < size);
  Check(serial[n] == '\0');
  Check(IsLetterOrDigit(serial[0]));
  for (unsigned i = 0; i < n; ++i) Check(IsPrintable(serial[i]));
}

void FuzzClean(std::int32_t offset, bool swap, const std::uint8_t* data, std::size_t length) {
  std::vector<char> source(data, data + length);
  source.push_back('\0');
  // The caller's promise: the offset lies inside the zero-terminated source.
  if (offset > 0 && static_cast<std::size_t>(offset) >= source.size()) {
    offset = static_cast<std::int32_t>(offset % source.size());
  }
  const std::size_t textLength = offset > 0 ? std::strlen(source.data() + offset) : 0;
  std::vector<char> out(textLength + 1, '\xA5');

  const char* result = CleanSerialText(source.data(), offset, swap, out.data());
  Check(result == out.data());
  const void* end = std::memchr(out.data(), 0, out.size());
  Check(end != nullptr);
  for (const char* c = out.data(); c != end; ++c) Check(IsPrintable(*c));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  std::uint32_t offset;
  std::memcpy(&offset, data, sizeof offset);
  const unsigned char fill = data[4];
  const unsigned serialSize = data[5] + 1u;  // 1 to 256, as the disk reader's area
  FuzzExtract(offset, fill, serialSize, data + 6, size - 6);
  FuzzClean(static_cast<std::int32_t>(offset), fill & 1, data + 6, size - 6);
  return 0;
}
