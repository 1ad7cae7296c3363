#include "reader/document/identity_notes.h"

#include "activation/document.h"
#include "device/address_notes.h"
#include "device/emulated_processor.h"
#include "reader/output/json_line.h"

namespace {

struct IdentityAddress {
  const char* key;    // in the "identity" member
  const char* label;  // in the note lines
  int member;         // in kInnerMemberNames
};

const IdentityAddress kAddresses[] = {
    {"deviceAddress", "device address", kInnerMacAddress},
    {"firstAddress", "first address", kInnerFirstMacAddress},
};

// The address text of the inner member, or null when it is none.
const Json::Value* InnerAddress(const OpenedDocument& opened, int member, unsigned* notes) {
  const Json::Value& info = opened.deviceInfoObject;
  if (!info.isObject()) return nullptr;
  // Through a const reference: a missing member stays missing.
  const Json::Value& value = info[kInnerMemberNames[member]];
  if (!value.isString()) return nullptr;
  // An address text holds no zero byte; the check would stop at one.
  const std::string text = value.asString();
  if (text.find('\0') != std::string::npos) return nullptr;
  return AddressNotesOfText(text.c_str(), notes) ? &value : nullptr;
}

// The processor text of "deviceInfo", or null when it has none; *emulated when it is the
// x64 emulator's brand on ARM (device/emulated_processor.h).
const Json::Value* InnerProcessor(const OpenedDocument& opened, bool* emulated) {
  const Json::Value& info = opened.deviceInfoObject;
  if (!info.isObject()) return nullptr;
  const Json::Value& value = info[kInnerMemberNames[kInnerCpuModel]];
  if (!value.isString()) return nullptr;
  const std::string text = value.asString();
  *emulated = text.find('\0') == std::string::npos && IsEmulatedProcessorText(text.c_str());
  return &value;
}

}  // namespace

Json::Value IdentityOf(const OpenedDocument& opened) {
  Json::Value identity(Json::objectValue);
  for (const IdentityAddress& address : kAddresses) {
    unsigned notes = 0;
    if (InnerAddress(opened, address.member, &notes) == nullptr) {
      identity[address.key] = Json::Value::null;
      continue;
    }
    Json::Value words(Json::arrayValue);
    for (const AddressNote note : kAddressNotes) {
      if ((notes & note) != 0) words.append(AddressNoteWord(note));
    }
    identity[address.key] = words;
  }
  bool emulated = false;
  if (InnerProcessor(opened, &emulated) == nullptr) {
    identity["processor"] = Json::Value::null;
  } else {
    identity["processor"] = Json::Value(Json::arrayValue);
    if (emulated) identity["processor"].append(kEmulatedProcessorNote);
  }
  return identity;
}

std::vector<std::string> IdentityNoteLines(const OpenedDocument& opened) {
  std::vector<std::string> lines;
  for (const IdentityAddress& address : kAddresses) {
    unsigned notes = 0;
    const Json::Value* value = InnerAddress(opened, address.member, &notes);
    if (value == nullptr || notes == 0) continue;
    lines.push_back(std::string(address.label) + " (" + kInnerMemberNames[address.member] + ") " +
                    value->asString() + ": " + AddressNoteWords(notes));
  }
  bool emulated = false;
  const Json::Value* processor = InnerProcessor(opened, &emulated);
  if (processor != nullptr && emulated) {
    lines.push_back(std::string("processor (") + kInnerMemberNames[kInnerCpuModel] + ") " +
                    QuoteJsonLineText(processor->asString()) + ": " + kEmulatedProcessorNote +
                    ": the processor text is the emulator's, so such machines look alike");
  }
  return lines;
}
