#include "device/mac_address.h"

#include <cstring>

namespace {

constexpr std::size_t kMacAddressLength = 17;
constexpr int kMacAddressGroups = 6;

// The plain "C" locale's hexadecimal digits; bytes of 0x80 and above never qualify.
bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

}  // namespace

bool IsValidMacAddress(const char* text) {
  if (text == nullptr) return false;
  if (std::strlen(text) != kMacAddressLength) return false;
  if (std::strcmp(text, "00-00-00-00-00-00") == 0) return false;

  // Groups are the runs between "-" characters; runs of "-" and "-" at either end give no
  // empty group, so only the group lengths and the count decide.
  char copy[kMacAddressLength + 1];
  std::memcpy(copy, text, sizeof copy);
  int groups = 0;
  std::size_t i = 0;
  while (i < kMacAddressLength) {
    if (copy[i] == '-') {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < kMacAddressLength && copy[end] != '-') ++end;
    if (end - i != 2 || !IsHexDigit(copy[i]) || !IsHexDigit(copy[i + 1])) return false;
    ++groups;
    i = end;
  }
  return groups == kMacAddressGroups;
}

bool AreValidMacAddresses(const char* deviceAddress, const char* firstAddress) {
  return IsValidMacAddress(deviceAddress) && IsValidMacAddress(firstAddress);
}
