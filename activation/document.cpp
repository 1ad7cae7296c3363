#include "activation/document.h"

#include <json/value.h>

#include "activation/json_text.h"

std::string BuildActivationDocument(const ActivationDocumentValues& values) {
  Json::Value deviceInfo(Json::objectValue);
  deviceInfo["osVersion"] = values.osVersion;
  deviceInfo["cpuModel"] = values.cpuModel;
  deviceInfo["diskInfo"] = values.diskInfo;
  deviceInfo["memoryInfo"] = values.memoryInfo;
  deviceInfo["macAddress"] = values.macAddress;
  deviceInfo["firstMacAddress"] = values.firstMacAddress;

  Json::Value document(Json::objectValue);
  document["assistantVersion"] = values.assistantVersion;
  document["sdkType"] = values.sdkType;
  document["deviceFingerPrint"] = values.deviceFingerPrint;
  document["firstDeviceFinger"] = values.firstDeviceFinger;
  document["platform"] = values.platform;
  document["deviceInfo"] = PrintStyledJson(deviceInfo);
  return PrintStyledJson(document);
}
