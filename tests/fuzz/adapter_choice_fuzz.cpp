// Arbitrary adapter record lists through both address choices. The texts are allocated
// at their exact size, so the sanitizers see any write outside them. A recording chooser
// must give the same answers and record verdicts that its walk can explain.
//
// Input, per record: flags, address length, eight address bytes, description length and
// that many description bytes. Flags pick the type (Ethernet, wireless or the flags byte
// itself), append "USB", "Virtual" or "Bluetooth", and may fill the description to its
// end without a zero byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "device/adapters.h"
#include "device/mac_address.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void Append(AdapterRecord& record, std::size_t& length, const char* word) {
  const std::size_t wordLength = std::strlen(word);
  if (length + wordLength > sizeof record.description) return;
  std::memcpy(record.description + length, word, wordLength);
  length += wordLength;
}

std::vector<AdapterRecord> ParseRecords(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kMaxRecords = 64;
  std::vector<AdapterRecord> records;
  std::size_t at = 0;
  while (records.size() < kMaxRecords && at + 11 <= size) {
    AdapterRecord record = {};
    const std::uint8_t flags = data[at];
    record.type = (flags & 1) ? kAdapterTypeEthernet : (flags & 2) ? kAdapterTypeWireless : flags;
    record.addressLength = (data[at + 1] & 1) ? 6 : data[at + 1];
    std::memcpy(record.address, data + at + 2, sizeof record.address);
    std::size_t length = data[at + 10];
    at += 11;
    if (length > size - at) length = size - at;
    if (length > sizeof record.description) length = sizeof record.description;
    std::memcpy(record.description, data + at, length);
    at += length;
    if (flags & 0x10) Append(record, length, "USB");
    if (flags & 0x20) Append(record, length, "Virtual");
    if (flags & 0x40) Append(record, length, "Bluetooth");
    if (flags & 0x80)
      std::memset(record.description + length, 'x', sizeof record.description - length);
    records.push_back(record);
  }
  return records;
}

// The text is either untouched (all zero) or the address of one of the six-byte records.
bool IsAddressOfSomeRecord(const std::vector<char>& text, const std::vector<AdapterRecord>& records,
                           bool firstOnly) {
  for (const AdapterRecord& record : records) {
    if (record.addressLength != 6) continue;
    char expected[kMacAddressTextSize];
    FormatMacAddress(record.address, expected);
    if (std::memcmp(text.data(), expected, sizeof expected) == 0) return true;
    if (firstOnly) return false;
  }
  return false;
}

bool IsUntouched(const std::vector<char>& text) {
  for (char c : text) {
    if (c != 0) return false;
  }
  return true;
}

std::string AddressOf(const AdapterRecord& record) {
  char text[kMacAddressTextSize];
  FormatMacAddress(record.address, text);
  return text;
}

// The decisions against the answers: one first record, the chosen record holds the device
// address, every counted record was reached or passed over in the walk's order.
void CheckDecisions(const std::vector<AdapterRecord>& records, const std::vector<char>& first,
                    const std::vector<char>& device) {
  std::vector<AdapterDecision> decisions;
  CAdapterChooser chooser(&decisions);
  for (const AdapterRecord& record : records) chooser.Add(record);
  std::vector<char> recordedFirst(kMacAddressTextSize, 0);
  std::vector<char> recordedDevice(kMacAddressTextSize, 0);
  chooser.ChooseFirst(recordedFirst.data());
  const bool hasDevice = chooser.ChooseDevice(recordedDevice.data());
  Check(recordedFirst == first && recordedDevice == device);
  Check(decisions.size() == records.size());

  std::size_t firsts = 0;
  std::size_t chosen = decisions.size();
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    firsts += decisions[i].first;
    if (decisions[i].device == DeviceVerdict::kChosen) {
      Check(chosen == decisions.size());
      chosen = i;
    }
  }
  bool anySixByte = false;
  for (const AdapterRecord& record : records) anySixByte |= record.addressLength == 6;
  Check(firsts == (anySixByte ? 1u : 0u));
  Check(hasDevice == (chosen < decisions.size()));
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    const AdapterDecision& decision = decisions[i];
    const bool sixBytes = records[i].addressLength == 6;
    Check((decision.device == DeviceVerdict::kNotSixBytes) == !sixBytes);
    Check(decision.device != DeviceVerdict::kNotWalked);
    const bool counted = decision.kind != AdapterKind::kNotCounted;
    Check(counted == (sixBytes && decision.device != DeviceVerdict::kListsFull));
    if (decision.first) Check(AddressOf(records[i]) == std::string(first.data()));
    switch (decision.device) {
      case DeviceVerdict::kChosen:
        Check(AddressOf(records[i]) == std::string(device.data()));
        break;
      case DeviceVerdict::kAllZero:
        Check(!IsValidMacAddress(AddressOf(records[i]).c_str()));
        // Walked before the chosen one: a kind no later than its kind.
        if (hasDevice) Check(decision.kind <= decisions[chosen].kind);
        break;
      case DeviceVerdict::kPreferredChosen:
        Check(hasDevice && decision.chosenPosition == chosen &&
              decision.kind > decisions[chosen].kind);
        break;
      case DeviceVerdict::kEarlierChosen:
        Check(hasDevice && decision.chosenPosition == chosen && chosen < i &&
              decision.kind == decisions[chosen].kind);
        break;
      default:
        break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<AdapterRecord> records = ParseRecords(data, size);
  bool anySixByte = false;
  for (const AdapterRecord& record : records) anySixByte |= record.addressLength == 6;

  std::vector<char> first(kMacAddressTextSize, 0);
  ChooseFirstMacAddress(records.data(), records.size(), first.data());
  Check(anySixByte ? IsAddressOfSomeRecord(first, records, true) : IsUntouched(first));

  std::vector<char> device(kMacAddressTextSize, 0);
  ChooseDeviceMacAddress(records.data(), records.size(), device.data());
  if (!IsUntouched(device)) {
    Check(device[kMacAddressTextSize - 1] == '\0');
    Check(IsValidMacAddress(device.data()));
    Check(IsAddressOfSomeRecord(device, records, false));
  }
  CheckDecisions(records, first, device);
  return 0;
}
