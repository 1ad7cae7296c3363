/*
 * Sorts adapter records one at a time into four capped preference lists and remembers the first
 * six-byte address; ChooseDevice then walks those lists in preference order and, with a decision
 * list attached, writes each counted record's verdict back through its position. Add must see
 * every record before either Choose call, and the two free functions run a fresh chooser over an
 * array.
 */
#include "device/adapters.h"

#include <cstdio>
#include <cstring>

#include "device/mac_address.h"

namespace {

// Mirrors AdapterKind so that a kind converts straight to a list index; the assert checks the
// first and the last.
enum Kind { kWired, kWireless, kBluetooth, kOther };
static_assert(static_cast<int>(AdapterKind::kWired) == kWired &&
                  static_cast<int>(AdapterKind::kOther) == kOther,
              "the recorded kinds are the lists' indexes");

// A plain, case-sensitive substring test that never reads past the description's end,
// even when the record holds no zero byte.
bool DescriptionContains(const AdapterRecord& record, const char* word) {
  const void* end = std::memchr(record.description, 0, kAdapterDescriptionSize);
  const std::size_t length =
      end ? static_cast<const char*>(end) - record.description : kAdapterDescriptionSize;
  const std::size_t wordLength = std::strlen(word);
  // With a 10-byte description and a 3-byte word, starts run from 0 to 7, so the compare never
  // passes the end.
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
  // The position is taken before the six-byte check, so it stays the record's index among all
  // added records and matches its decision entry.
  const std::size_t position = m_added++;
  AdapterDecision* decision = nullptr;
  if (m_decisions != nullptr) {
    m_decisions->push_back(AdapterDecision{record});
    decision = &m_decisions->back();
  }
  // A skipped record keeps the default kNotSixBytes verdict.
  if (record.addressLength != 6) return;
  if (!m_hasFirst) {
    FormatMacAddress(record.address, m_first);
    m_hasFirst = true;
    if (decision != nullptr) decision->first = true;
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
  // fits[kOther] is always true, so the search stops; kListsFull stands unless a list below takes
  // the record.
  if (decision != nullptr) {
    int ruleKind = kWired;
    while (!fits[ruleKind]) ++ruleKind;
    decision->ruleKind = static_cast<AdapterKind>(ruleKind);
    decision->device = DeviceVerdict::kListsFull;
  }
  // An Ethernet record that arrives after ten wired ones fails the wireless and Bluetooth rules
  // and lands in the other list if that list has room.
  for (int kind = kWired; kind <= kOther; ++kind) {
    if (fits[kind] && m_counts[kind] < kPerKind) {
      m_positions[kind][m_counts[kind]] = position;
      FormatMacAddress(record.address, m_candidates[kind][m_counts[kind]++]);
      if (decision != nullptr) {
        decision->kind = static_cast<AdapterKind>(kind);
        decision->device = DeviceVerdict::kNotWalked;
      }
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
      // Candidates were written by FormatMacAddress, so only the all-zero text fails here.
      if (!IsValidMacAddress(m_candidates[kind][i])) {
        RecordVerdict(kind, i, DeviceVerdict::kAllZero, 0);
        continue;
      }
      std::memcpy(text, m_candidates[kind][i], kMacAddressTextSize);
      const std::size_t chosen = m_positions[kind][i];
      RecordVerdict(kind, i, DeviceVerdict::kChosen, chosen);
      // What the walk never reached: the rest of this kind, then every later kind.
      for (int rest = i + 1; rest < m_counts[kind]; ++rest) {
        RecordVerdict(kind, rest, DeviceVerdict::kEarlierChosen, chosen);
      }
      for (int later = kind + 1; later <= kOther; ++later) {
        for (int rest = 0; rest < m_counts[later]; ++rest) {
          RecordVerdict(later, rest, DeviceVerdict::kPreferredChosen, chosen);
        }
      }
      return true;
    }
  }
  // text stays untouched when no candidate passes.
  return false;
}

void CAdapterChooser::RecordVerdict(int kind, int i, DeviceVerdict verdict,
                                    std::size_t chosen) const {
  if (m_decisions == nullptr) return;
  // m_base skips the entries the list held before this chooser, so positions map onto this
  // chooser's own entries.
  AdapterDecision& decision = (*m_decisions)[m_base + m_positions[kind][i]];
  decision.device = verdict;
  decision.chosenPosition = m_base + chosen;
}

void ChooseFirstMacAddress(const AdapterRecord* records, std::size_t count, char* text) {
  CAdapterChooser chooser;
  for (std::size_t i = 0; i < count; ++i) chooser.Add(records[i]);
  // The answer is discarded; text keeps its contents when there is none.
  chooser.ChooseFirst(text);
}

void ChooseDeviceMacAddress(const AdapterRecord* records, std::size_t count, char* text) {
  CAdapterChooser chooser;
  for (std::size_t i = 0; i < count; ++i) chooser.Add(records[i]);
  chooser.ChooseDevice(text);
}
