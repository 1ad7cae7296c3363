// The activation information document: the outer JSON object whose "deviceInfo" member
// holds the printed inner object as a string. Both are printed in the styled layout with
// the document's quoting (activation/json_text.h).
#pragma once

#include <cstddef>
#include <string>

// The three values that are the same in every document this program writes.
constexpr char kDocumentAssistantVersion[] = "1.0";
constexpr char kDocumentPlatform[] = "windows_x64";
constexpr char kDocumentSdkType[] = "Lumetra";

// Each object has six members; the enumerators follow the printed (sorted) order and
// index the name tables below, which the printer and the reader's checks both use.
constexpr std::size_t kDocumentMemberCount = 6;
enum OuterMember {
  kOuterAssistantVersion,
  kOuterDeviceFingerPrint,
  kOuterDeviceInfo,
  kOuterFirstDeviceFinger,
  kOuterPlatform,
  kOuterSdkType
};
enum InnerMember {
  kInnerCpuModel,
  kInnerDiskInfo,
  kInnerFirstMacAddress,
  kInnerMacAddress,
  kInnerMemoryInfo,
  kInnerOsVersion
};
extern const char* const kOuterMemberNames[kDocumentMemberCount];  // "assistantVersion"...
extern const char* const kInnerMemberNames[kDocumentMemberCount];  // "cpuModel"...

// The values the document is made of. The first three are the same in every document
// this program writes; a reader fills them from what it opened.
struct ActivationDocumentValues {
  std::string assistantVersion = kDocumentAssistantVersion;
  std::string platform = kDocumentPlatform;
  std::string sdkType = kDocumentSdkType;
  std::string macAddress;         // the device address
  std::string deviceFingerPrint;  // its fingerprint
  std::string firstMacAddress;
  std::string firstDeviceFinger;
  std::string osVersion;
  std::string cpuModel;
  std::string memoryInfo;
  std::string diskInfo;
};

// The inner object's text, the value of "deviceInfo", its final line feed included.
std::string PrintDeviceInfo(const ActivationDocumentValues& values);

// The document's text, byte for byte as it is sealed.
std::string BuildActivationDocument(const ActivationDocumentValues& values);
