// Prints the text of each device reader named on the command line, one line each, with
// control and non-ASCII bytes escaped (\r, \n, \\, \xHH). Each buffer sits between guard
// bytes; a reader that writes outside its buffer makes the probe fail with exit code 2.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

#include "device/win32/device_readers.h"

namespace {

constexpr std::size_t kGuardSize = 64;
constexpr unsigned char kGuardByte = 0xA5;

struct Reader {
  const char* name;
  void (*read)(char* text);
  std::size_t size;
};

constexpr Reader kReaders[] = {
    {"first", GetFirstMacAddress, kMacAddressTextSize},
    {"device", GetDeviceMacAddress, kMacAddressTextSize},
    {"os", GetOsVersionText, kOsVersionTextSize},
    {"cpu", GetCpuModelText, kCpuModelTextSize},
    {"memory", GetMemoryText, kMemoryTextSize},
    {"disk", GetDiskText, kDiskTextSize},
};

void PrintEscaped(const char* text) {
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c == '\\') {
      std::fputs("\\\\", stdout);
    } else if (*c == '\r') {
      std::fputs("\\r", stdout);
    } else if (*c == '\n') {
      std::fputs("\\n", stdout);
    } else if (*c < 0x20 || *c > 0x7E) {
      std::printf("\\x%02X", *c);
    } else {
      std::putchar(*c);
    }
  }
  std::putchar('\n');
}

// Runs one reader on a zeroed buffer between guards; false when it wrote outside it.
bool RunReader(const Reader& reader) {
  unsigned char area[kGuardSize + 256 + kGuardSize];
  std::memset(area, kGuardByte, sizeof area);
  char* text = reinterpret_cast<char*>(area + kGuardSize);
  std::memset(text, 0, reader.size);
  reader.read(text);
  for (std::size_t i = 0; i < sizeof area; ++i) {
    const bool inside = i >= kGuardSize && i < kGuardSize + reader.size;
    if (!inside && area[i] != kGuardByte) return false;
  }
  if (!std::memchr(text, 0, reader.size)) return false;
  PrintEscaped(text);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  for (int i = 1; i < argc; ++i) {
    const Reader* found = nullptr;
    for (const Reader& reader : kReaders) {
      if (std::strcmp(argv[i], reader.name) == 0) found = &reader;
    }
    if (!found) {
      std::fprintf(stderr, "unknown reader: %s\n", argv[i]);
      return 1;
    }
    if (!RunReader(*found)) {
      std::fprintf(stderr, "%s wrote outside its buffer\n", found->name);
      return 2;
    }
  }
  return 0;
}
