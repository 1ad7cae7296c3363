#include "device/mac_address.h"

#include <cstring>

#include "device/hex_digits.h"

namespace {

constexpr std::size_t kMacAddressLength = 17;

}  // namespace

bool IsValidMacAddress(const char* text) {
  if (text == nullptr) return false;
  if (std::strlen(text) != kMacAddressLength) return false;
  if (std::strcmp(text, "00-00-00-00-00-00") == 0) return false;

  // Six groups of two digits take 12 of the 17 characters, so the five joins are single
  // "-" characters and every character has a fixed place: a "-" after each pair.
  for (std::size_t i = 0; i < kMacAddressLength; ++i) {
    const bool join = i % 3 == 2;
    if (join ? text[i] != '-' : HexDigitValue(text[i]) < 0) return false;
  }
  return true;
}

bool AreValidMacAddresses(const char* deviceAddress, const char* firstAddress) {
  return IsValidMacAddress(deviceAddress) && IsValidMacAddress(firstAddress);
}
