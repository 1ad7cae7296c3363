#include "device/emulated_processor.h"

#include <cstring>

bool IsEmulatedProcessorText(const char* text) {
  if (text == nullptr) return false;
  while (*text == ' ') ++text;
  // The brand's own words, in the case CPUID gives them; a longer word ("Virtual CPUs",
  // "QEMU Virtual CPU") is another brand.
  constexpr char kBrand[] = "Virtual CPU";
  constexpr std::size_t kLength = sizeof kBrand - 1;
  return std::strncmp(text, kBrand, kLength) == 0 &&
         (text[kLength] == '\0' || text[kLength] == ' ');
}
