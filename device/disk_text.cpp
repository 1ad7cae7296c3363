/*
 * Builds the disk text by appending one numbered line per drive whose reader answers, measuring
 * each line before writing it so that none is cut.
 */
#include "device/disk_text.h"

#include <cstdio>
#include <cstring>

#include "device/serial_text.h"

namespace {

// With a null out and size 0, only measures the line.
int FormatDiskLine(char* out, std::size_t size, int number, const char* serial) {
  return std::snprintf(out, size, "Serial %d:%s\r\n", number, serial);
}

}  // namespace

void AssembleDiskText(DriveSerialReader readSerial, char* text) {
  static char serial[kSerialAreaSize];
  // A text with no zero byte in its 256 bytes is left as it is.
  const void* end = std::memchr(text, 0, kDiskTextSize);
  if (!end) return;
  std::size_t length = static_cast<const char*>(end) - text;
  for (int drive = 0; drive < kDriveCount; ++drive) {
    if (readSerial(serial, sizeof serial, drive) == 0) continue;
    // Forces an end in case the reader filled the whole area.
    serial[sizeof serial - 1] = '\0';
    const std::size_t room = kDiskTextSize - length;
    const int lineLength = FormatDiskLine(nullptr, 0, drive + 1, serial);
    if (lineLength < 0 || static_cast<std::size_t>(lineLength) >= room) return;
    FormatDiskLine(text + length, room, drive + 1, serial);
    length += lineLength;
  }
}
