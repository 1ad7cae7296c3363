#include "tools/quorvin-open/document_check.h"

#include <cstdint>
#include <cstring>

#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/json_text.h"
#include "device/mac_address.h"

namespace {

constexpr int kMemberCount = 6;
const char* const kOuterMembers[kMemberCount] = {"assistantVersion", "deviceFingerPrint",
                                                 "deviceInfo",       "firstDeviceFinger",
                                                 "platform",         "sdkType"};
const char* const kInnerMembers[kMemberCount] = {"cpuModel",   "diskInfo",   "firstMacAddress",
                                                 "macAddress", "memoryInfo", "osVersion"};

// Checks that object has exactly the named members, all strings, and copies them into texts
// (by the names' index). True when all holds.
bool CheckMembers(const Json::Value& object, const char* const (&names)[kMemberCount],
                  const char* where, std::string (&texts)[kMemberCount],
                  std::vector<std::string>* findings) {
  bool ok = true;
  for (int i = 0; i < kMemberCount; ++i) {
    const Json::Value* member = object.find(names[i], names[i] + std::strlen(names[i]));
    if (member == nullptr) {
      findings->push_back(std::string(names[i]) + ": missing from " + where);
      ok = false;
    } else if (!member->isString()) {
      findings->push_back(std::string(names[i]) + ": not a string");
      ok = false;
    } else {
      texts[i] = member->asString();
    }
  }
  for (const std::string& key : object.getMemberNames()) {
    bool known = false;
    for (const char* name : names) known |= key == name;
    if (!known) {
      findings->push_back(QuoteJsonText(key) + ": not a member of " + where);
      ok = false;
    }
  }
  return ok;
}

// The address check works on C texts; a zero byte inside would hide what follows it.
void CheckAddress(const char* name, const std::string& text, std::vector<std::string>* findings) {
  if (text.find('\0') != std::string::npos || !IsValidMacAddress(text.c_str())) {
    findings->push_back(std::string(name) +
                        ": not a valid adapter address: " + QuoteJsonText(text));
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
  std::string outer[kMemberCount];
  const bool outerComplete =
      CheckMembers(opened.root, kOuterMembers, "the document", outer, findings);
  const std::string& version = outer[0];
  const std::string& deviceFingerPrint = outer[1];
  const std::string& deviceInfo = outer[2];
  const std::string& firstDeviceFinger = outer[3];
  if (opened.root["assistantVersion"].isString() && version != "1.0") {
    findings->push_back("assistantVersion: " + QuoteJsonText(version) + ", not \"1.0\"");
  }

  std::string inner[kMemberCount];
  bool innerComplete = false;
  Json::Value parsedInfo;
  const Json::Value& info = parsedInfo;  // looked at only: operator[] must not add members
  if (opened.root["deviceInfo"].isString()) {
    if (ParseJsonObject(deviceInfo.data(), deviceInfo.data() + deviceInfo.size(), &parsedInfo)) {
      innerComplete = CheckMembers(info, kInnerMembers, "deviceInfo", inner, findings);
    } else {
      findings->push_back("deviceInfo: not the text of a JSON object");
    }
  }
  const std::string& firstMacAddress = inner[2];
  const std::string& macAddress = inner[3];
  if (info["macAddress"].isString()) CheckAddress("macAddress", macAddress, findings);
  if (info["firstMacAddress"].isString()) {
    CheckAddress("firstMacAddress", firstMacAddress, findings);
  }
  if (opened.root["deviceFingerPrint"].isString() && info["macAddress"].isString()) {
    CheckFingerprint("deviceFingerPrint", deviceFingerPrint, "macAddress", macAddress, findings);
  }
  if (opened.root["firstDeviceFinger"].isString() && info["firstMacAddress"].isString()) {
    CheckFingerprint("firstDeviceFinger", firstDeviceFinger, "firstMacAddress", firstMacAddress,
                     findings);
  }

  // With every member in place, only the printing is left to differ: the layout, the order,
  // the quoting, duplicate keys, comments.
  if (outerComplete && innerComplete) {
    ActivationDocumentValues values;
    values.assistantVersion = version;
    values.platform = outer[4];
    values.sdkType = outer[5];
    values.macAddress = macAddress;
    values.deviceFingerPrint = deviceFingerPrint;
    values.firstMacAddress = firstMacAddress;
    values.firstDeviceFinger = firstDeviceFinger;
    values.osVersion = inner[5];
    values.cpuModel = inner[0];
    values.memoryInfo = inner[4];
    values.diskInfo = inner[1];
    const std::string printed = BuildActivationDocument(values);
    if (printed != opened.document) {
      Json::Value reprinted;
      ParseJsonObject(printed.data(), printed.data() + printed.size(), &reprinted);
      findings->push_back(reprinted["deviceInfo"].asString() != deviceInfo
                              ? "deviceInfo: not printed as this program prints it"
                              : "document: not printed as this program prints it");
    }
  }
  return findings->size() == before;
}
