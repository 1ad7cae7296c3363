#include "device/memory_text.h"

#include <cinttypes>
#include <cstdio>

void FormatMemoryText(std::uint64_t totalPhys, char* text) {
  std::uint64_t gib = totalPhys >> 30;
  // Bytes short of a whole MiB are dropped before the fraction is taken.
  const std::uint64_t mib = (totalPhys & ((1u << 30) - 1)) >> 20;
  // The value is gib + mib / 1024 exactly; its hundredths, rounded half up, are
  // floor(mib * 100 / 1024 + 1/2). Integers keep printf's own tie rule out of it.
  std::uint64_t hundredths = (mib * 200 + 1024) / 2048;
  if (hundredths == 100) {
    ++gib;
    hundredths = 0;
  }
  std::snprintf(text, kMemoryTextSize, "total %" PRIu64 ".%02" PRIu64 " GB", gib, hundredths);
}
