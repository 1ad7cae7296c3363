#include "reader/document/document_check.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/json_text.h"
#include "activation/sealing.h"
#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/mac_address.h"
#include "device/memory_text.h"
#include "device/os_version.h"
#include "reader/output/json_line.h"

namespace {

// The string members of one object, by the index of their name.
struct MemberTexts {
  std::string text[kDocumentMemberCount];
  bool present[kDocumentMemberCount] = {};  // there and a string
  bool complete = false;                    // exactly the named members, all strings
};

MemberTexts CheckMembers(const Json::Value& object,
                         const char* const (&names)[kDocumentMemberCount], const char* where,
                         std::vector<std::string>* findings) {
  MemberTexts members;
  members.complete = true;
  for (std::size_t i = 0; i < kDocumentMemberCount; ++i) {
    const Json::Value* member = object.find(names[i], names[i] + std::strlen(names[i]));
    if (member == nullptr) {
      findings->push_back(std::string(names[i]) + ": missing from " + where);
    } else if (!member->isString()) {
      findings->push_back(std::string(names[i]) + ": not a string");
    } else {
      members.text[i] = member->asString();
      members.present[i] = true;
    }
    members.complete &= members.present[i];
  }
  for (const std::string& key : object.getMemberNames()) {
    bool known = false;
    for (const char* name : names) known |= key == name;
    if (!known) {
      findings->push_back(QuoteJsonLineText(key) + ": not a member of " + where);
      members.complete = false;
    }
  }
  return members;
}

// The address check works on C texts; a zero byte inside would hide what follows it.
void CheckAddress(const char* name, const std::string& text, std::vector<std::string>* findings) {
  if (text.find('\0') != std::string::npos || !IsValidMacAddress(text.c_str())) {
    findings->push_back(std::string(name) +
                        ": not a valid adapter address: " + QuoteJsonLineText(text));
  } else if (text.find_first_of("abcdef") != std::string::npos) {
    findings->push_back(std::string(name) + ": in lower case, not as this program writes it: " +
                        QuoteJsonLineText(text));
  }
}

// The device readers fill buffers of fixed size, their terminator included.
void CheckTextFits(const MemberTexts& inner, InnerMember member, std::size_t bufferSize,
                   std::vector<std::string>* findings) {
  if (inner.present[member] && inner.text[member].size() >= bufferSize) {
    findings->push_back(std::string(kInnerMemberNames[member]) + ": " +
                        std::to_string(inner.text[member].size()) + " bytes, more than the " +
                        std::to_string(bufferSize - 1) + " its " + std::to_string(bufferSize) +
                        "-byte buffer holds");
  }
}

// A member that holds the same value in every document this program writes.
void CheckFixedValue(const MemberTexts& outer, OuterMember member, const char* value,
                     std::vector<std::string>* findings) {
  if (outer.present[member] && outer.text[member] != value) {
    findings->push_back(std::string(kOuterMemberNames[member]) + ": " +
                        QuoteJsonLineText(outer.text[member]) + ", not " +
                        QuoteJsonLineText(value));
  }
}

void CheckFingerprint(const char* name, const std::string& fingerprint, const char* addressName,
                      const std::string& address, std::vector<std::string>* findings) {
  char expected[kFingerprintTextSize];
  ComputeFingerprint(address.data(), static_cast<uint32_t>(address.size()), expected);
  if (fingerprint != expected) {
    findings->push_back(std::string(name) + ": not the fingerprint of " + addressName);
  }
}

}  // namespace

bool CheckActivationDocument(const OpenedDocument& opened, std::vector<std::string>* findings) {
  const std::size_t before = findings->size();
  const MemberTexts outer = CheckMembers(opened.root, kOuterMemberNames, "the document", findings);
  CheckFixedValue(outer, kOuterAssistantVersion, kDocumentAssistantVersion, findings);
  CheckFixedValue(outer, kOuterPlatform, kDocumentPlatform, findings);
  CheckFixedValue(outer, kOuterSdkType, kDocumentSdkType, findings);

  MemberTexts inner;
  if (outer.present[kOuterDeviceInfo]) {
    if (opened.deviceInfoObject.isObject()) {
      inner = CheckMembers(opened.deviceInfoObject, kInnerMemberNames, "deviceInfo", findings);
    } else {
      findings->push_back("deviceInfo: not the text of a JSON object");
    }
  }
  CheckTextFits(inner, kInnerOsVersion, kOsVersionTextSize, findings);
  CheckTextFits(inner, kInnerCpuModel, kCpuModelTextSize, findings);
  CheckTextFits(inner, kInnerMemoryInfo, kMemoryTextSize, findings);
  CheckTextFits(inner, kInnerDiskInfo, kDiskTextSize, findings);
  // Each address, and the fingerprint of it.
  const std::pair<InnerMember, OuterMember> addresses[] = {
      {kInnerMacAddress, kOuterDeviceFingerPrint},
      {kInnerFirstMacAddress, kOuterFirstDeviceFinger}};
  for (const auto& [address, fingerprint] : addresses) {
    if (!inner.present[address]) continue;
    CheckAddress(kInnerMemberNames[address], inner.text[address], findings);
    if (outer.present[fingerprint]) {
      CheckFingerprint(kOuterMemberNames[fingerprint], outer.text[fingerprint],
                       kInnerMemberNames[address], inner.text[address], findings);
    }
  }

  // With every member in place, only the printing is left to differ: the layout, the order,
  // the quoting, duplicate keys, comments.
  if (outer.complete && inner.complete) {
    ActivationDocumentValues values;
    values.assistantVersion = outer.text[kOuterAssistantVersion];
    values.platform = outer.text[kOuterPlatform];
    values.sdkType = outer.text[kOuterSdkType];
    values.macAddress = inner.text[kInnerMacAddress];
    values.deviceFingerPrint = outer.text[kOuterDeviceFingerPrint];
    values.firstMacAddress = inner.text[kInnerFirstMacAddress];
    values.firstDeviceFinger = outer.text[kOuterFirstDeviceFinger];
    values.osVersion = inner.text[kInnerOsVersion];
    values.cpuModel = inner.text[kInnerCpuModel];
    values.memoryInfo = inner.text[kInnerMemoryInfo];
    values.diskInfo = inner.text[kInnerDiskInfo];
    if (BuildActivationDocument(values) != opened.document) {
      // Which of the two printings differs: the inner object's or the outer one's.
      findings->push_back(PrintDeviceInfo(values) != outer.text[kOuterDeviceInfo]
                              ? "deviceInfo: not printed as this program prints it"
                              : "document: not printed as this program prints it");
    }
  }
  // Sealing refuses any document longer than its 58 blocks.
  const std::size_t blocks = (opened.document.size() + kSealBlockSize - 1) / kSealBlockSize;
  if (blocks > kMaxSealedBlocks) {
    findings->push_back("document: " + std::to_string(blocks) + " blocks sealed, more than the " +
                        std::to_string(kMaxSealedBlocks) + " this program seals");
  }
  return findings->size() == before;
}

std::string ForeignJsonFinding(const std::string& fault) {
  const std::string inner = std::string(kOuterMemberNames[kOuterDeviceInfo]) + ", ";
  if (fault.compare(0, inner.size(), inner) == 0) {
    return std::string(kOuterMemberNames[kOuterDeviceInfo]) + ": " + fault.substr(inner.size());
  }
  return "document: " + fault;
}
