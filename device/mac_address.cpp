#include "device/mac_address.h"

#include <cstring>

namespace {

constexpr std::size_t kMacAddressLength = 17;

// The plain "C" locale's hexadecimal digits; bytes of 0x80 and above never qualify.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool IsValidMacAddress(const char* text) {
  if (text == nullptr) return false;
  if (std::strlen(text) != kMacAddressLength) return false;
  if (std::strcmp(text, "00-00-00-00-00-00") == 0) return false;

  // Six groups of two digits take 12 of the 17 characters, so the five joins are single
  // "-" characters and every character has a fixed place: a "-" after each pair.
  for (std::size_t i = 0; i < kMacAddressLength; ++i) {
    const bool join = i % 3 == 2;
    if (join ? text[i] != '-' : !IsHexDigit(text[i])) return false;
  }
  return true;
}

bool AreValidMacAddresses(const char* deviceAddress, const char* firstAddress) {
  return IsValidMacAddress(deviceAddress) && IsValidMacAddress(firstAddress);
}
