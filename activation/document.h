// The activation information document: the outer JSON object whose "deviceInfo"
// member holds the printed inner object as a string. Both are printed in the styled
// layout with the document's quoting (activation/json_text.h).
#pragma once

#include <string>

// The four device-fact readers the builder asks, each into a buffer of its own that
// starts empty: operating system 64 bytes, processor 128, memory 64, disks 256.
struct DeviceFactReaders {
  void (*getOsVersionText)(char* text);
  void (*getCpuModelText)(char* text);
  void (*getMemoryText)(char* text);
  void (*getDiskText)(char* text);
};

// The platform's readers of device/device_readers.h (Windows builds only).
DeviceFactReaders PlatformDeviceFactReaders();

// Six zero-terminated narrow texts in; the document as an owned string out.
std::string BuildActivationDocument(const DeviceFactReaders& readers, const char* platform,
                                    const char* sdkType, const char* macAddress,
                                    const char* deviceFingerPrint, const char* firstMacAddress,
                                    const char* firstDeviceFinger);

// The same with the platform's own readers (Windows builds only).
std::string BuildActivationDocument(const char* platform, const char* sdkType,
                                    const char* macAddress, const char* deviceFingerPrint,
                                    const char* firstMacAddress, const char* firstDeviceFinger);
