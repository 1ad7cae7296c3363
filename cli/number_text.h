// A count as the decimal digits the front-end prints.
#pragma once

#include <cstdint>
#include <string>

inline std::wstring Number(std::uint64_t value) {
  const std::string digits = std::to_string(value);
  return std::wstring(digits.begin(), digits.end());
}
