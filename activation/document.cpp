#include "activation/document.h"

#include <json/value.h>

#include "activation/json_text.h"
#include "device/device_readers.h"

std::string BuildActivationDocument(const DeviceFactReaders& readers, const char* platform,
                                    const char* sdkType, const char* macAddress,
                                    const char* deviceFingerPrint, const char* firstMacAddress,
                                    const char* firstDeviceFinger) {
  Json::Value document(Json::objectValue);
  document["assistantVersion"] = "1.0";
  document["sdkType"] = sdkType;
  document["deviceFingerPrint"] = deviceFingerPrint;
  document["firstDeviceFinger"] = firstDeviceFinger;
  document["platform"] = platform;

  char osVersion[kOsVersionTextSize] = {};
  char cpuModel[kCpuModelTextSize] = {};
  char memory[kMemoryTextSize] = {};
  char disk[kDiskTextSize] = {};
  readers.getOsVersionText(osVersion);
  readers.getCpuModelText(cpuModel);
  readers.getMemoryText(memory);
  readers.getDiskText(disk);

  Json::Value deviceInfo(Json::objectValue);
  deviceInfo["osVersion"] = osVersion;
  deviceInfo["cpuModel"] = cpuModel;
  deviceInfo["diskInfo"] = disk;
  deviceInfo["memoryInfo"] = memory;
  deviceInfo["macAddress"] = macAddress;
  deviceInfo["firstMacAddress"] = firstMacAddress;

  document["deviceInfo"] = PrintStyledJson(deviceInfo);
  return PrintStyledJson(document);
}
