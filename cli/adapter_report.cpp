/*
 * Turns the adapter decisions into wide-text report lines, one per adapter, followed by two
 * summary lines. Each adapter line joins the description with controls escaped, the type code and
 * its name, the address length, the address with any notes, the kind and the outcome. The
 * summaries scan the decisions for the first that gave the first address or the device address.
 * When none did, they say whether any six-byte address existed at all. Nothing is printed here;
 * the caller receives the lines.
 */
#include "cli/adapter_report.h"

#include <cstring>

#include "cli/number_text.h"
#include "device/address_notes.h"
#include "device/hex_digits.h"
#include "device/terminal_controls.h"

namespace {

// Each byte becomes one wide character of the same value, so this suits the ASCII text the address
// formatters produce.
std::wstring Widen(const char* ascii) { return std::wstring(ascii, ascii + std::strlen(ascii)); }

// kNotCounted breaks out of the switch, as any value outside the enum would, and reads "not
// counted".
const wchar_t* KindName(AdapterKind kind) {
  switch (kind) {
    case AdapterKind::kWired:
      return L"wired";
    case AdapterKind::kWireless:
      return L"wireless";
    case AdapterKind::kBluetooth:
      return L"Bluetooth";
    case AdapterKind::kOther:
      return L"other";
    case AdapterKind::kNotCounted:
      break;
  }
  return L"not counted";
}

// Only the Ethernet and wireless codes are named; every other code reads "other".
const wchar_t* TypeName(std::uint32_t type) {
  if (type == kAdapterTypeEthernet) return L"wired";
  if (type == kAdapterTypeWireless) return L"wireless";
  return L"other";
}

// Up to the first zero or the field's end; controls (C0, DEL and C1) as \xHH.
std::wstring Description(const AdapterRecord& record, DescriptionToText toText) {
  // memchr is bounded by the field size, so a description with no zero byte stops at the field's
  // end.
  const void* end = std::memchr(record.description, 0, kAdapterDescriptionSize);
  const std::size_t length =
      end ? static_cast<const char*>(end) - record.description : kAdapterDescriptionSize;
  std::wstring shown;
  for (const wchar_t c : toText(record.description, length)) {
    if (IsTerminalControl(static_cast<unsigned long>(c))) {
      shown += L"\\x";
      // The high four bits, then the low four, give two digits; the named controls all lie below
      // 0x100.
      shown += static_cast<wchar_t>(UpperHexDigit(c >> 4));
      shown += static_cast<wchar_t>(UpperHexDigit(c));
    } else {
      shown += c;
    }
  }
  return shown;
}

std::wstring AddressText(const AdapterRecord& record) {
  // Only six-byte addresses are formatted; any other length shows "-".
  if (record.addressLength != 6) return L"-";
  char text[kMacAddressTextSize] = {};
  FormatMacAddress(record.address, text);
  return Widen(text);
}

// " (NOTES)" after a six-byte address that has any; the words are the device layer's.
std::wstring NotesText(const AdapterRecord& record) {
  // The same six-byte rule keeps notes attached only to addresses that were shown.
  if (record.addressLength != 6) return L"";
  const unsigned notes = AddressNotesOf(record.address);
  return notes == 0 ? L"" : L" (" + Widen(AddressNoteWords(notes).c_str()) + L")";
}

std::wstring PassedOver(const AdapterDecision& decision) {
  // Positions are shown one-based: chosenPosition 0 reads "adapter 1".
  const std::wstring chosen = L"adapter " + Number(decision.chosenPosition + 1);
  switch (decision.device) {
    case DeviceVerdict::kNotSixBytes:
      return L"not 6 bytes";
    case DeviceVerdict::kListsFull:
      return L"every list it fits already held ten";
    case DeviceVerdict::kAllZero:
      return L"all zero";
    case DeviceVerdict::kPreferredChosen:
      return chosen + L", of a preferred kind, was chosen";
    case DeviceVerdict::kEarlierChosen:
      return chosen + L", earlier in the list, was chosen";
    // kChosen is answered by Outcome before PassedOver is called, so only kNotWalked reaches "not
    // decided" from there.
    case DeviceVerdict::kNotWalked:
    case DeviceVerdict::kChosen:
      break;
  }
  return L"not decided";
}

std::wstring Outcome(const AdapterDecision& decision) {
  if (decision.device == DeviceVerdict::kChosen) {
    return decision.first ? L"first address, device address" : L"device address";
  }
  // A record can give the first address yet still be passed over as the device address.
  if (decision.first)
    return L"first address; passed over as the device address: " + PassedOver(decision);
  return L"passed over: " + PassedOver(decision);
}

std::wstring Kind(const AdapterDecision& decision) {
  std::wstring kind = KindName(decision.kind);
  // A record whose own list was full moves on to the next list its rules allow.
  if (decision.ruleKind != AdapterKind::kNotCounted && decision.ruleKind != decision.kind) {
    // For example, kind wireless with ruleKind wired reads "wireless (the wired list was full)".
    kind += L" (the ";
    kind += KindName(decision.ruleKind);
    kind += L" list was full)";
  }
  return kind;
}

// "first address: ..." or "device address: ...": the record's address and position, or
// why there is none.
std::wstring AddressLine(const wchar_t* name, const std::vector<AdapterDecision>& decisions,
                         bool (*gave)(const AdapterDecision&), bool anySixBytes) {
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    // The first decision that passes wins, and its index gives the one-based adapter number.
    if (!gave(decisions[i])) continue;
    const std::wstring address = AddressText(decisions[i].record);
    std::wstring line = std::wstring(name) + L": " + address + L" (adapter " + Number(i + 1) + L")";
    char narrow[kMacAddressTextSize] = {};
    FormatMacAddress(decisions[i].record.address, narrow);
    // The check takes text, so a narrow copy is formatted; any address it refuses is labelled all
    // zero.
    if (!IsValidMacAddress(narrow)) line += L", all zero: the address check refuses it";
    return line;
  }
  // With no match, the two wordings tell apart having no six-byte address at all from having only
  // ones that were not taken.
  if (!anySixBytes) return std::wstring(name) + L": none, no adapter has a 6-byte address";
  return std::wstring(name) + L": none, every counted adapter's address is all zero";
}

// These select which flag AddressLine looks for.
bool GaveFirst(const AdapterDecision& decision) { return decision.first; }
bool GaveDevice(const AdapterDecision& decision) {
  return decision.device == DeviceVerdict::kChosen;
}

}  // namespace

std::vector<std::wstring> FormatAdapterReport(const std::vector<AdapterDecision>& decisions,
                                              bool listRead, DescriptionToText toText) {
  std::vector<std::wstring> lines;
  // The note leads the report; the decisions, even when there are none, are still formatted after
  // it.
  if (!listRead) lines.push_back(L"no adapter list: the platform listed none or could not be read");
  bool anySixBytes = false;
  for (std::size_t i = 0; i < decisions.size(); ++i) {
    const AdapterDecision& decision = decisions[i];
    const AdapterRecord& record = decision.record;
    // Gathered over every record and handed to both summary lines.
    anySixBytes = anySixBytes || record.addressLength == 6;
    lines.push_back(L"adapter " + Number(i + 1) + L": \"" + Description(record, toText) +
                    L"\", type " + Number(record.type) + L" (" + TypeName(record.type) +
                    L"), length " + Number(record.addressLength) + L", " + AddressText(record) +
                    NotesText(record) + L", kind " + Kind(decision) + L": " + Outcome(decision));
  }
  // The two summaries always close the report, the first address before the device address.
  lines.push_back(AddressLine(L"first address", decisions, GaveFirst, anySixBytes));
  lines.push_back(AddressLine(L"device address", decisions, GaveDevice, anySixBytes));
  return lines;
}
