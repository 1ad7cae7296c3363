// The operating-system text from the platform's two version numbers.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kOsVersionTextSize = 64;

// The name of exactly this version pair, or "" when no known name matches.
const char* LookUpOsName(std::uint32_t major, std::uint32_t minor);

// Writes "<name> <major>.<minor>" into a 64-byte text; an unknown pair leaves the name
// empty, so the text begins with the space (" 0.0" for a failed query).
void FormatOsVersionText(std::uint32_t major, std::uint32_t minor, char* text);
