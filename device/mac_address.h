#pragma once
// Acceptance check for network-adapter hardware address texts. It lives with the addresses:
// the adapter choice below needs it, and the activation layer above uses it from here.

#include <cstddef>

// "XX-XX-XX-XX-XX-XX" and its zero byte.
constexpr std::size_t kMacAddressTextSize = 18;

// True when text (zero-terminated, or null) is six groups of two hexadecimal digits of either
// case joined by "-", 17 characters in all, and not "00-00-00-00-00-00".
bool IsValidMacAddress(const char* text);

// The generation's test of its two addresses: the device address first and, only when it
// passes, the first address.
bool AreValidMacAddresses(const char* deviceAddress, const char* firstAddress);
