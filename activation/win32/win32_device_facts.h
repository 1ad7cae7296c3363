// CDeviceFacts on Win32: the device readers of device/win32.
#pragma once

#include "activation/device_facts.h"
#include "device/win32/device_readers.h"

class CWin32DeviceFacts : public CDeviceFacts {
 public:
  void ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) override { GetFirstMacAddress(text); }
  void ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) override {
    GetDeviceMacAddress(text);
  }
  void ReadOsVersionText(char (&text)[kOsVersionTextSize]) override { GetOsVersionText(text); }
  void ReadCpuModelText(char (&text)[kCpuModelTextSize]) override { GetCpuModelText(text); }
  void ReadMemoryText(char (&text)[kMemoryTextSize]) override { GetMemoryText(text); }
  void ReadDiskText(char (&text)[kDiskTextSize]) override { GetDiskText(text); }
};
