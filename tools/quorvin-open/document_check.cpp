/*
 * Checks an opened activation document against what the generator writes and collects one finding
 * per problem. CheckMembers runs on the outer object and, when deviceInfo holds the text of a JSON
 * object, on that inner object. The string values it keeps by index then feed the address checks
 * and the fingerprint checks against those addresses. When both objects are complete, the values
 * are reprinted through BuildActivationDocument and compared byte for byte with the opened text.
 * Findings are appended to the caller's vector.
 */
#include "tools/quorvin-open/document_check.h"

#include <cstdint>
#include <cstring>

#include "activation/document.h"
#include "activation/fingerprint.h"
#include "activation/json_text.h"
#include "device/mac_address.h"

namespace {

// Each name list is indexed by its enum, so a name's position must match its enumerator.
constexpr int kMemberCount = 6;
// Both lists in the document's (sorted) order; the enumerators index them.
enum OuterMember {
  kAssistantVersion,
  kDeviceFingerPrint,
  kDeviceInfo,
  kFirstDeviceFinger,
  kPlatform,
  kSdkType
};
const char* const kOuterMembers[kMemberCount] = {"assistantVersion", "deviceFingerPrint",
                                                 "deviceInfo",       "firstDeviceFinger",
                                                 "platform",         "sdkType"};
enum InnerMember { kCpuModel, kDiskInfo, kFirstMacAddress, kMacAddress, kMemoryInfo, kOsVersion };
const char* const kInnerMembers[kMemberCount] = {"cpuModel",   "diskInfo",   "firstMacAddress",
                                                 "macAddress", "memoryInfo", "osVersion"};

// The string members of one object, by the index of their name.
struct MemberTexts {
  std::string text[kMemberCount];
  bool present[kMemberCount] = {};  // there and a string
  bool complete = false;            // exactly the named members, all strings
};

MemberTexts CheckMembers(const Json::Value& object, const char* const (&names)[kMemberCount],
                         const char* where, std::vector<std::string>* findings) {
  MemberTexts members;
  // complete starts true and is cleared by any missing or non-string member, and afterwards by any
  // unknown key.
  members.complete = true;
  for (int i = 0; i < kMemberCount; ++i) {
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
  // Second pass for keys outside names. The key is quoted because it comes from the document and
  // may hold any bytes.
  for (const std::string& key : object.getMemberNames()) {
    bool known = false;
    for (const char* name : names) known |= key == name;
    if (!known) {
      findings->push_back(QuoteJsonText(key) + ": not a member of " + where);
      members.complete = false;
    }
  }
  return members;
}

// The address check works on C texts; a zero byte inside would hide what follows it.
void CheckAddress(const char* name, const std::string& text, std::vector<std::string>* findings) {
  // Example: "aa:bb\0junk" would pass as "aa:bb" without the zero-byte test.
  if (text.find('\0') != std::string::npos || !IsValidMacAddress(text.c_str())) {
    findings->push_back(std::string(name) +
                        ": not a valid adapter address: " + QuoteJsonText(text));
  }
}

void CheckFingerprint(const char* name, const std::string& fingerprint, const char* addressName,
                      const std::string& address, std::vector<std::string>* findings) {
  char expected[kFingerprintTextSize];
  // expected is filled as a C text; the comparison below runs up to its terminating zero.
  ComputeFingerprint(address.data(), static_cast<uint32_t>(address.size()), expected);
  if (fingerprint != expected) {
    findings->push_back(std::string(name) + ": not the fingerprint of " + addressName);
  }
}

}  // namespace

bool CheckActivationDocument(const OpenedDocument& opened, std::vector<std::string>* findings) {
  // Counting from here lets a caller pass a vector that already holds findings and still get this
  // document's verdict.
  const std::size_t before = findings->size();
  const MemberTexts outer = CheckMembers(opened.root, kOuterMembers, "the document", findings);
  // Only a present string is compared; a missing or non-string member was already reported.
  if (outer.present[kAssistantVersion] && outer.text[kAssistantVersion] != "1.0") {
    findings->push_back("assistantVersion: " + QuoteJsonText(outer.text[kAssistantVersion]) +
                        ", not \"1.0\"");
  }

  // inner stays all absent and incomplete when deviceInfo is missing or unparsable, which skips
  // the address checks and the reprint below.
  MemberTexts inner;
  const std::string& deviceInfo = outer.text[kDeviceInfo];
  if (outer.present[kDeviceInfo]) {
    Json::Value info;
    if (ParseJsonObject(deviceInfo.data(), deviceInfo.data() + deviceInfo.size(), &info)) {
      inner = CheckMembers(info, kInnerMembers, "deviceInfo", findings);
    } else {
      findings->push_back("deviceInfo: not the text of a JSON object");
    }
  }
  // The fingerprint is compared whenever its address is present, even after the address itself was
  // found invalid.
  if (inner.present[kMacAddress]) {
    CheckAddress("macAddress", inner.text[kMacAddress], findings);
    if (outer.present[kDeviceFingerPrint]) {
      CheckFingerprint("deviceFingerPrint", outer.text[kDeviceFingerPrint], "macAddress",
                       inner.text[kMacAddress], findings);
    }
  }
  if (inner.present[kFirstMacAddress]) {
    CheckAddress("firstMacAddress", inner.text[kFirstMacAddress], findings);
    if (outer.present[kFirstDeviceFinger]) {
      CheckFingerprint("firstDeviceFinger", outer.text[kFirstDeviceFinger], "firstMacAddress",
                       inner.text[kFirstMacAddress], findings);
    }
  }

  // With every member in place, only the printing is left to differ: the layout, the order,
  // the quoting, duplicate keys, comments.
  if (outer.complete && inner.complete) {
    ActivationDocumentValues values;
    values.assistantVersion = outer.text[kAssistantVersion];
    values.platform = outer.text[kPlatform];
    values.sdkType = outer.text[kSdkType];
    values.macAddress = inner.text[kMacAddress];
    values.deviceFingerPrint = outer.text[kDeviceFingerPrint];
    values.firstMacAddress = inner.text[kFirstMacAddress];
    values.firstDeviceFinger = outer.text[kFirstDeviceFinger];
    values.osVersion = inner.text[kOsVersion];
    values.cpuModel = inner.text[kCpuModel];
    values.memoryInfo = inner.text[kMemoryInfo];
    values.diskInfo = inner.text[kDiskInfo];
    const std::string printed = BuildActivationDocument(values);
    // The comparison is with the exact opened text, so any difference in layout, order, quoting or
    // duplicates counts.
    if (printed != opened.document) {
      // Which of the two printings differs: the inner object's or the outer one's.
      Json::Value reprinted;
      // printed comes from this program, so the result of this parse is not checked.
      ParseJsonObject(printed.data(), printed.data() + printed.size(), &reprinted);
      // The const operator[] reads without adding a member. If the reprinted inner text matches
      // the opened one, the difference lies in the outer printing.
      findings->push_back(static_cast<const Json::Value&>(reprinted)["deviceInfo"].asString() !=
                                  deviceInfo
                              ? "deviceInfo: not printed as this program prints it"
                              : "document: not printed as this program prints it");
    }
  }
  // True only when this call added no finding.
  return findings->size() == before;
}
