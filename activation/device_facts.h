// The machine's facts one generation reads: the two adapter addresses and the four texts of
// the document. The Win32 form is activation/win32/win32_device_facts.h; tests hand in
// their own.
#pragma once

#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/mac_address.h"
#include "device/memory_text.h"
#include "device/os_version.h"

class CDeviceFacts {
 public:
  virtual ~CDeviceFacts() = default;

  // Each writes a zero-terminated text into its buffer, zero on entry, and never past it;
  // a fact that cannot be read leaves the empty text (the version text " 0.0").
  virtual void ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) = 0;
  virtual void ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) = 0;
  virtual void ReadOsVersionText(char (&text)[kOsVersionTextSize]) = 0;
  virtual void ReadCpuModelText(char (&text)[kCpuModelTextSize]) = 0;
  virtual void ReadMemoryText(char (&text)[kMemoryTextSize]) = 0;
  virtual void ReadDiskText(char (&text)[kDiskTextSize]) = 0;
};
