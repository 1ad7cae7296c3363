// Choosing hardware-address texts among network adapter records, in the order the
// platform lists them. Works on copies of the four fields the choice needs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// The device choice's lists, in order of preference.
enum class AdapterKind { kWired, kWireless, kBluetooth, kOther, kNotCounted };

// What became of a record in the device choice.
enum class DeviceVerdict {
  kNotSixBytes,      // not counted: only six-byte records take part in either choice
  kListsFull,        // not counted: every list its rules allow already held ten
  kNotWalked,        // counted; the device choice has not run yet
  kChosen,           // the device address
  kAllZero,          // walked and refused by the address check (all zero)
  kPreferredChosen,  // never reached: an adapter of a preferred kind was chosen
  kEarlierChosen,    // never reached: an adapter of its kind earlier in the list was chosen
};

// One record as the chooser saw it and what it decided, in list order.
struct AdapterDecision {
  AdapterRecord record;
  AdapterKind ruleKind = AdapterKind::kNotCounted;  // the first kind whose rule it meets
  AdapterKind kind = AdapterKind::kNotCounted;      // the list that counted it
  bool first = false;                               // gave the first address
  DeviceVerdict device = DeviceVerdict::kNotSixBytes;
  std::size_t chosenPosition = 0;  // kChosen and the two "never reached" verdicts: the
                                   // chosen record's index in the decision list
};

// Takes the records one at a time, in list order, and answers both questions:
// the first six-byte adapter, and the preferred physical one (wired, then wireless,
// then Bluetooth, then any other; at most ten candidates of each kind). Given a
// decision list, it appends one entry per record as it adds it and fills in the device
// verdicts whenever ChooseDevice runs.
class CAdapterChooser {
 public:
  explicit CAdapterChooser(std::vector<AdapterDecision>* decisions = nullptr)
      : m_decisions(decisions), m_base(decisions ? decisions->size() : 0) {}
  void Add(const AdapterRecord& record);
  // Each writes an 18-byte text only when it has an answer and returns whether it did.
  bool ChooseFirst(char* text) const;
  bool ChooseDevice(char* text) const;

 private:
  static constexpr int kKinds = 4;
  static constexpr int kPerKind = 10;
  using AddressText = char[kMacAddressTextSize];

  void RecordVerdict(int kind, int i, DeviceVerdict verdict, std::size_t chosen) const;

  AddressText m_first = {};
  bool m_hasFirst = false;
  AddressText m_candidates[kKinds][kPerKind] = {};
  std::size_t m_positions[kKinds][kPerKind] = {};  // each candidate's place in the list
  int m_counts[kKinds] = {};
  std::size_t m_added = 0;
  std::vector<AdapterDecision>* m_decisions;
  std::size_t m_base;  // entries the decision list held before this chooser's
};

// The same choices over an array of records (count may be 0).
void ChooseFirstMacAddress(const AdapterRecord* records, std::size_t count, char* text);
void ChooseDeviceMacAddress(const AdapterRecord* records, std::size_t count, char* text);
