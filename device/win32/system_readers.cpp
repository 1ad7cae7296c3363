// Version, processor and memory facts; their texts are formed by the portable code.
#include <cpuid.h>
#include <windows.h>

#include <cstring>

#include "device/cpu_model.h"
#include "device/memory_text.h"
#include "device/os_version.h"
#include "device/win32/device_readers.h"

static_assert(sizeof(OSVERSIONINFOW) == 276, "");
static_assert(sizeof(MEMORYSTATUSEX) == 64, "");

void GetOsVersionText(char* text) {
  // A failed query leaves the record zero, which reads " 0.0".
  OSVERSIONINFOW version = {};
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExW(&version);
  FormatOsVersionText(version.dwMajorVersion, version.dwMinorVersion, text);
}

void GetCpuModelText(char* text) {
  unsigned char brand[kCpuBrandSize];
  for (unsigned piece = 0; piece < 3; ++piece) {
    unsigned int registers[4];
    __cpuid_count(0x80000002u + piece, 0, registers[0], registers[1], registers[2], registers[3]);
    // EAX, EBX, ECX, EDX, each least significant byte first (x86 memory order).
    std::memcpy(brand + 16 * piece, registers, sizeof registers);
  }
  FormatCpuModelText(brand, text);
}

void GetMemoryText(char* text) {
  MEMORYSTATUSEX status = {};
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) {
    text[0] = '\0';
    return;
  }
  FormatMemoryText(status.ullTotalPhys, text);
}
