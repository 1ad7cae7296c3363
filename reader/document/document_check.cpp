#include "reader/document/document_check.h"

#include <algorithm>
#include <cctype>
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

// Decimal digits as printf writes an unsigned number: no sign, no leading zero; false
// for anything else or a value above max.
bool ReadDecimal(const std::string& digits, std::uint64_t max, std::uint64_t* value) {
  if (digits.empty() || digits.size() > 20 || (digits[0] == '0' && digits.size() > 1)) {
    return false;
  }
  std::uint64_t read = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9' || read > (max - static_cast<std::uint64_t>(c - '0')) / 10) {
      return false;
    }
    read = read * 10 + static_cast<std::uint64_t>(c - '0');
  }
  *value = read;
  return true;
}

// "<name> <major>.<minor>", the name the version table gives that pair (empty for a pair
// it does not name): exactly what the version reader prints for the two numbers.
bool IsOsVersionText(const std::string& text) {
  const std::size_t space = text.rfind(' ');
  const std::size_t dot = space == std::string::npos ? space : text.find('.', space);
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  if (dot == std::string::npos ||
      !ReadDecimal(text.substr(space + 1, dot - space - 1), UINT32_MAX, &major) ||
      !ReadDecimal(text.substr(dot + 1), UINT32_MAX, &minor)) {
    return false;
  }
  char written[kOsVersionTextSize] = {};
  FormatOsVersionText(static_cast<std::uint32_t>(major), static_cast<std::uint32_t>(minor),
                      written);
  return text == written;
}

// "total <G>.<hh> GB" (G whole GiB, at most what 64 bits of bytes give, carried up), or
// empty when the query failed: every hundredth from 00 to 99 can be printed.
bool IsMemoryText(const std::string& text) {
  const std::string head = "total ";
  const std::string tail = " GB";
  if (text.empty()) return true;
  if (text.size() < head.size() + 4 + tail.size() || text.compare(0, head.size(), head) != 0 ||
      text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  const std::string number = text.substr(head.size(), text.size() - head.size() - tail.size());
  const std::size_t dot = number.size() - 3;
  std::uint64_t gib = 0;
  return number[dot] == '.' && std::isdigit(static_cast<unsigned char>(number[dot + 1])) &&
         std::isdigit(static_cast<unsigned char>(number[dot + 2])) &&
         ReadDecimal(number.substr(0, dot), (UINT64_MAX >> 30) + 1, &gib);
}

bool IsPrintable(char c) { return c >= 0x20 && c <= 0x7E; }

// What is wrong with a disk text, or "" when it is lines "Serial <n>:<serial>\r\n" as the
// disk reader assembles them: drives numbered 1 to 16, rising; each serial printable,
// beginning with a letter or digit and ending in no blank (the serial cleaning trims).
std::string DiskTextFault(const std::string& text) {
  const std::string head = "Serial ";
  std::uint64_t lastDrive = 0;
  std::size_t lineNumber = 0;
  for (std::size_t start = 0; start < text.size(); ++lineNumber) {
    const std::size_t end = text.find("\r\n", start);
    const std::string where = "line " + std::to_string(lineNumber + 1);
    if (end == std::string::npos) {
      return where + " does not end in a carriage return and line feed";
    }
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    const std::size_t colon = line.find(':');
    std::uint64_t drive = 0;
    if (line.compare(0, head.size(), head) != 0 || colon == std::string::npos ||
        !ReadDecimal(line.substr(head.size(), colon - head.size()), kDriveCount, &drive) ||
        drive == 0) {
      return where + " is not \"Serial <drive>:<serial>\" for a drive from 1 to " +
             std::to_string(kDriveCount) + ": " + QuoteJsonLineText(line);
    }
    if (drive <= lastDrive) {
      return where + " names drive " + std::to_string(drive) + " after drive " +
             std::to_string(lastDrive);
    }
    lastDrive = drive;
    const std::string serial = line.substr(colon + 1);
    if (serial.empty() || !std::isalnum(static_cast<unsigned char>(serial[0])) ||
        serial.back() == ' ' || !std::all_of(serial.begin(), serial.end(), IsPrintable)) {
      return where + " has a serial the serial cleaning never gives: " + QuoteJsonLineText(serial);
    }
  }
  return "";
}

// A device text that fits its buffer, checked for the form its reader writes.
void CheckTextForm(const MemberTexts& inner, std::size_t bufferSize, InnerMember member,
                   std::vector<std::string>* findings) {
  const std::string& text = inner.text[member];
  if (!inner.present[member] || text.size() >= bufferSize) return;
  const std::string name = kInnerMemberNames[member];
  std::string fault;
  switch (member) {
    case kInnerOsVersion:
      if (!IsOsVersionText(text)) {
        fault = "not \"<name> <major>.<minor>\" with the version table's name for the pair: " +
                QuoteJsonLineText(text);
      }
      break;
    case kInnerCpuModel:
      // CPUID's brand string: ASCII, at most its 48 bytes, never trimmed by the program.
      if (text.size() > kCpuBrandSize || !std::all_of(text.begin(), text.end(), IsPrintable)) {
        fault = "not a processor brand string (at most " + std::to_string(kCpuBrandSize) +
                " printable bytes): " + QuoteJsonLineText(text);
      }
      break;
    case kInnerMemoryInfo:
      if (!IsMemoryText(text)) {
        fault = "not \"total <G>.<hh> GB\": " + QuoteJsonLineText(text);
      }
      break;
    case kInnerDiskInfo:
      fault = DiskTextFault(text);
      break;
    default:
      break;
  }
  if (!fault.empty()) findings->push_back(name + ": " + fault);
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
  CheckTextForm(inner, kOsVersionTextSize, kInnerOsVersion, findings);
  CheckTextForm(inner, kCpuModelTextSize, kInnerCpuModel, findings);
  CheckTextForm(inner, kMemoryTextSize, kInnerMemoryInfo, findings);
  CheckTextForm(inner, kDiskTextSize, kInnerDiskInfo, findings);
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
