// The platform readers of device/device_readers.h behind the document builder.
#include "activation/document.h"
#include "device/device_readers.h"

DeviceFactReaders PlatformDeviceFactReaders() {
  return {GetOsVersionText, GetCpuModelText, GetMemoryText, GetDiskText};
}

std::string BuildActivationDocument(const char* platform, const char* sdkType,
                                    const char* macAddress, const char* deviceFingerPrint,
                                    const char* firstMacAddress, const char* firstDeviceFinger) {
  return BuildActivationDocument(PlatformDeviceFactReaders(), platform, sdkType, macAddress,
                                 deviceFingerPrint, firstMacAddress, firstDeviceFinger);
}
