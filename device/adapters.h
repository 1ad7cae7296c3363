// Choosing hardware-address texts among network adapter records, in the order the
// platform lists them. Works on copies of the four fields the choice needs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "device/mac_address.h"

constexpr std::size_t kAdapterDescriptionSize = 132;  // as in the platform's adapter record
constexpr std::size_t kAdapterAddressSize = 8;
constexpr std::uint32_t kAdapterTypeEthernet = 6;
constexpr std::uint32_t kAdapterTypeWireless = 71;

struct AdapterRecord {
  char description[kAdapterDescriptionSize];  // read up to its first zero or its end
  std::uint32_t addressLength;                // only records of length 6 count
  unsigned char address[kAdapterAddressSize];
  std::uint32_t type;
};

// Writes "XX-XX-XX-XX-XX-XX" (upper case) from address[0..5] into an 18-byte text.
void FormatMacAddress(const unsigned char* address, char* text);

// Takes the records one at a time, in list order, and answers both questions:
// the first six-byte adapter, and the preferred physical one (wired, then wireless,
// then Bluetooth, then any other; at most ten candidates of each kind).
class CAdapterChooser {
 public:
  void Add(const AdapterRecord& record);
  // Each writes an 18-byte text only when it has an answer and returns whether it did.
  bool ChooseFirst(char* text) const;
  bool ChooseDevice(char* text) const;

 private:
  static constexpr int kKinds = 4;
  static constexpr int kPerKind = 10;
  using AddressText = char[kMacAddressTextSize];

  AddressText m_first = {};
  bool m_hasFirst = false;
  AddressText m_candidates[kKinds][kPerKind] = {};
  int m_counts[kKinds] = {};
};

// The same choices over an array of records (count may be 0).
void ChooseFirstMacAddress(const AdapterRecord* records, std::size_t count, char* text);
void ChooseDeviceMacAddress(const AdapterRecord* records, std::size_t count, char* text);
