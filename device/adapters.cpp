#include "device/adapters.h"

#include <cstdio>
#include <cstring>

#include "device/mac_address.h"

namespace {

enum Kind { kWired, kWireless, kBluetooth, kOther };

// A plain, case-sensitive substring test that never reads past the description's end,
// even when the record holds no zero byte.
bool DescriptionContains(const AdapterRecord& record, const char* word) {
  const void* end = std::memchr(record.description, 0, kAdapterDescriptionSize);
  const std::size_t length =
      end ? static_cast<const char*>(end) - record.description : kAdapterDescriptionSize;
  const std::size_t wordLength = std::strlen(word);
  for (std::size_t start = 0; start + wordLength <= length; ++start) {
    if (std::memcmp(record.description + start, word, wordLength) == 0) return true;
  }
  return false;
}

}  // namespace

void FormatMacAddress(const unsigned char* address, char* text) {
  std::snprintf(text, kMacAddressTextSize, "%02X-%02X-%02X-%02X-%02X-%02X", address[0], address[1],
                address[2], address[3], address[4], address[5]);
}

void CAdapterChooser::Add(const AdapterRecord& record) {
  if (record.addressLength != 6) return;
  if (!m_hasFirst) {
    FormatMacAddress(record.address, m_first);
    m_hasFirst = true;
  }
  const bool bluetooth = DescriptionContains(record, "Bluetooth");
  const bool isVirtual = DescriptionContains(record, "Virtual");
  const bool usb = DescriptionContains(record, "USB");
  // The first kind whose rule the record meets and that still has room takes it.
  const bool fits[kKinds] = {
      record.type == kAdapterTypeEthernet && !bluetooth && !isVirtual && !usb,
      record.type == kAdapterTypeWireless && !isVirtual,
      bluetooth && !isVirtual,
      true,
  };
  for (int kind = kWired; kind <= kOther; ++kind) {
    if (fits[kind] && m_counts[kind] < kPerKind) {
      FormatMacAddress(record.address, m_candidates[kind][m_counts[kind]++]);
      return;
    }
  }
}

bool CAdapterChooser::ChooseFirst(char* text) const {
  if (!m_hasFirst) return false;
  std::memcpy(text, m_first, kMacAddressTextSize);
  return true;
}

bool CAdapterChooser::ChooseDevice(char* text) const {
  for (int kind = kWired; kind <= kOther; ++kind) {
    for (int i = 0; i < m_counts[kind]; ++i) {
      if (IsValidMacAddress(m_candidates[kind][i])) {
        std::memcpy(text, m_candidates[kind][i], kMacAddressTextSize);
        return true;
      }
    }
  }
  return false;
}

void ChooseFirstMacAddress(const AdapterRecord* records, std::size_t count, char* text) {
  CAdapterChooser chooser;
  for (std::size_t i = 0; i < count; ++i) chooser.Add(records[i]);
  chooser.ChooseFirst(text);
}

void ChooseDeviceMacAddress(const AdapterRecord* records, std::size_t count, char* text) {
  CAdapterChooser chooser;
  for (std::size_t i = 0; i < count; ++i) chooser.Add(records[i]);
  chooser.ChooseDevice(text);
}
