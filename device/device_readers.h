// The device-fact readers as the pipeline and the document builder call them. Each
// writes a zero-terminated narrow text into the caller's buffer and stays inside it;
// a fact that cannot be read leaves the buffer as the caller gave it (or, for the
// operating system, " 0.0"). Defined on Windows in device/win32/; the portable logic
// behind them lives beside this header and works on values handed to it.
#pragma once

#include <cstddef>

constexpr std::size_t kMacAddressTextSize = 18;
constexpr std::size_t kOsVersionTextSize = 64;
constexpr std::size_t kCpuModelTextSize = 128;
constexpr std::size_t kMemoryTextSize = 64;
constexpr std::size_t kDiskTextSize = 256;

void GetFirstMacAddress(char* text);   // 18 bytes, zero on entry
void GetDeviceMacAddress(char* text);  // 18 bytes, zero on entry
void GetOsVersionText(char* text);     // 64 bytes
void GetCpuModelText(char* text);      // 128 bytes
void GetMemoryText(char* text);        // 64 bytes
void GetDiskText(char* text);          // 256 bytes, zero on entry; not reentrant

// Reads the cleaned serial of physical drive number drive (0 to 15) into serial (size
// bytes) and returns its length; 0, serial untouched, when the drive gives none usable.
unsigned ReadDriveSerial(char* serial, unsigned size, int drive);
