// The disk text: one "Serial <n>:<serial>\r\n" line per drive that gives a serial.
#pragma once

#include <cstddef>

constexpr int kDriveCount = 16;  // physical drives 0 to 15
constexpr std::size_t kDiskTextSize = 256;

// Reads drive's serial into serial (size bytes) and returns its length, 0 for none.
using DriveSerialReader = unsigned (*)(char* serial, unsigned size, int drive);

// Asks readSerial for drives 0 to 15 in order and appends a line for each that answers,
// numbered from 1 with gaps kept, to the 256-byte text (zero on entry). A line that
// would not fit, with the text's zero byte, is not cut: it and every later one are left
// out. Not reentrant: the serial area is static.
void AssembleDiskText(DriveSerialReader readSerial, char* text);
