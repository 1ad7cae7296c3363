/*
 * Builds the activation document in two passes: the inner device object is printed to text first,
 * and that text becomes the string value of the outer "deviceInfo" member, so the outer print
 * quotes it a second time.
 */
#include "activation/document.h"

#include <json/value.h>

#include "activation/json_text.h"

// Entries sit in the enumerators' order, which is the sorted order; reordering either the table or
// the enum breaks every lookup by enumerator.
const char* const kOuterMemberNames[kDocumentMemberCount] = {
    "assistantVersion",  "deviceFingerPrint", "deviceInfo",
    "firstDeviceFinger", "platform",          "sdkType"};
const char* const kInnerMemberNames[kDocumentMemberCount] = {
    "cpuModel", "diskInfo", "firstMacAddress", "macAddress", "memoryInfo", "osVersion"};

std::string PrintDeviceInfo(const ActivationDocumentValues& values) {
  // Members may be set in any order: the printer sorts keys, so the printed text does not depend
  // on this order.
  Json::Value deviceInfo(Json::objectValue);
  deviceInfo[kInnerMemberNames[kInnerOsVersion]] = values.osVersion;
  deviceInfo[kInnerMemberNames[kInnerCpuModel]] = values.cpuModel;
  deviceInfo[kInnerMemberNames[kInnerDiskInfo]] = values.diskInfo;
  deviceInfo[kInnerMemberNames[kInnerMemoryInfo]] = values.memoryInfo;
  deviceInfo[kInnerMemberNames[kInnerMacAddress]] = values.macAddress;
  deviceInfo[kInnerMemberNames[kInnerFirstMacAddress]] = values.firstMacAddress;
  return PrintStyledJson(deviceInfo);
}

std::string BuildActivationDocument(const ActivationDocumentValues& values) {
  Json::Value document(Json::objectValue);
  document[kOuterMemberNames[kOuterAssistantVersion]] = values.assistantVersion;
  document[kOuterMemberNames[kOuterSdkType]] = values.sdkType;
  document[kOuterMemberNames[kOuterDeviceFingerPrint]] = values.deviceFingerPrint;
  document[kOuterMemberNames[kOuterFirstDeviceFinger]] = values.firstDeviceFinger;
  document[kOuterMemberNames[kOuterPlatform]] = values.platform;
  // The inner text's line feeds and quotes become \n and \" in the outer text.
  document[kOuterMemberNames[kOuterDeviceInfo]] = PrintDeviceInfo(values);
  return PrintStyledJson(document);
}
