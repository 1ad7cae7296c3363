// The activation information document: the outer JSON object whose "deviceInfo" member
// holds the printed inner object as a string. Both are printed in the styled layout with
// the document's quoting (activation/json_text.h).
#pragma once

#include <string>

// The values the document is made of. The first three are the same in every document
// this program writes; a reader fills them from what it opened.
struct ActivationDocumentValues {
  std::string assistantVersion = "1.0";
  std::string platform = "windows_x64";
  std::string sdkType = "Lumetra";
  std::string macAddress;         // the device address
  std::string deviceFingerPrint;  // its fingerprint
  std::string firstMacAddress;
  std::string firstDeviceFinger;
  std::string osVersion;
  std::string cpuModel;
  std::string memoryInfo;
  std::string diskInfo;
};

// The document's text, byte for byte as it is sealed.
std::string BuildActivationDocument(const ActivationDocumentValues& values);
