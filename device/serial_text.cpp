#include "device/serial_text.h"

#include <cstring>

#include "device/hex_digits.h"

namespace {

bool IsWhiteSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsPrintable(unsigned char c) { return c >= 0x20 && c <= 0x7E; }

bool IsLetterOrDigit(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

unsigned char Lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// Many drives report their serial as hexadecimal pairs of ATA words. Gives the number
// of bytes gathered into out, or -1 when a byte is no digit or a pair is not printable.
long DecodeHexPairs(const unsigned char* text, unsigned char* out) {
  long count = 0;
  unsigned char value = 0;
  bool secondDigit = false;
  for (; *text != 0; ++text) {
    unsigned char c = Lower(*text);
    if (IsWhiteSpace(c)) c = '0';
    const int digit = LowerHexDigitValue(static_cast<char>(c));
    if (digit < 0) return -1;
    value = static_cast<unsigned char>((value << 4) | digit);
    if (secondDigit) {
      if (value != 0 && !IsPrintable(value)) return -1;
      out[count++] = value;  // a zero pair is kept: the text then ends there
    }
    secondDigit = !secondDigit;
  }
  return count;  // a lone last digit is dropped
}

// Gives the number of bytes copied, or -1 when one is not printable.
long CopyPrintable(const unsigned char* text, unsigned char* out) {
  long count = 0;
  for (; *text != 0; ++text) {
    if (!IsPrintable(*text)) return -1;
    out[count++] = *text;
  }
  return count;
}

}  // namespace

char* CleanSerialText(const char* source, int offset, bool swap, char* out) {
  out[0] = '\0';
  if (offset <= 0) return out;
  const unsigned char* text = reinterpret_cast<const unsigned char*>(source) + offset;
  unsigned char* gathered = reinterpret_cast<unsigned char*>(out);

  long count = DecodeHexPairs(text, gathered);
  if (count < 0) count = CopyPrintable(text, gathered);
  if (count < 0) count = 0;
  gathered[count] = 0;

  if (swap) {
    // Counts every gathered byte, a stored zero included; an odd last byte changes places
    // with the terminating zero, so the text loses it.
    for (long i = 0; i < count; i += 2) {
      const unsigned char first = gathered[i];
      gathered[i] = gathered[i + 1];
      gathered[i + 1] = first;
    }
  }

  const std::size_t length = std::strlen(out);
  std::size_t begin = 0;
  while (begin < length && IsWhiteSpace(gathered[begin])) ++begin;
  if (begin < length) {
    std::size_t end = length;
    while (IsWhiteSpace(gathered[end - 1])) --end;
    std::memmove(out, out + begin, end - begin);
    out[end - begin] = '\0';
  }
  return out;
}

unsigned ExtractDriveSerial(const unsigned char* output, std::uint32_t serialOffset, char* serial,
                            unsigned size) {
  // Any text that ends inside the output fits this scratch, whatever its offset. A serial
  // area without room for one character and the zero gets nothing.
  static char scratch[kQueryOutputSize];
  if (size < 2 || serialOffset == 0 || serialOffset >= kQueryOutputSize) return 0;
  if (!std::memchr(output + serialOffset, 0, kQueryOutputSize - serialOffset)) return 0;

  CleanSerialText(reinterpret_cast<const char*>(output), static_cast<int>(serialOffset), true,
                  scratch);
  if (!IsLetterOrDigit(static_cast<unsigned char>(scratch[0]))) return 0;
  std::size_t length = std::strlen(scratch);
  if (length > size - 1) length = size - 1;
  std::memcpy(serial, scratch, length);
  serial[length] = '\0';
  return static_cast<unsigned>(length);
}
