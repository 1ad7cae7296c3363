// The processor text from the 48 brand-string bytes of the three extended CPUID leaves.
#pragma once

#include <cstddef>

constexpr std::size_t kCpuBrandSize = 48;  // three pieces of 16 bytes
constexpr std::size_t kCpuModelTextSize = 128;

// Writes the three 16-byte pieces one after the other into a 128-byte text, each up to
// its first zero byte; nothing is trimmed.
void FormatCpuModelText(const unsigned char* brand, char* text);
