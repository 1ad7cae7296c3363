// The memory text from the platform's count of physical memory bytes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kMemoryTextSize = 64;

// Writes "total <G>.<hh> GB" into a 64-byte text: whole GiB plus whole MiB / 1024,
// rounded to hundredths with ties up, the same on every C library.
void FormatMemoryText(std::uint64_t totalPhys, char* text);
