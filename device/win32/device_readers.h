// The device facts on Windows, read with the platform's calls and formed by the portable
// code beside device/. Each writes a zero-terminated narrow text into the caller's buffer
// and stays inside it. Windows builds only.
#pragma once

#include "device/adapters.h"
#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/mac_address.h"
#include "device/machine_emulation.h"
#include "device/memory_text.h"
#include "device/os_version.h"

// Feeds every record of a fresh adapter list, in list order, to chooser; false when the
// list could not be read. Asks the platform twice, as its two-call protocol wants.
bool ReadAdapterList(CAdapterChooser& chooser);

// Each reads the adapter list afresh. kMacAddressTextSize bytes, zero on entry; left as
// given when there is no answer.
void GetFirstMacAddress(char* text);
void GetDeviceMacAddress(char* text);
// kOsVersionTextSize bytes; a failed query writes " 0.0".
void GetOsVersionText(char* text);
// kCpuModelTextSize bytes; always written.
void GetCpuModelText(char* text);
// What IsWow64Process2 says of this process; not answered where the system lacks the call
// or it fails.
MachineAnswer ReadProcessMachines();
// kMemoryTextSize bytes; a failed query writes the empty text.
void GetMemoryText(char* text);
// kDiskTextSize bytes, zero on entry; lines appended for the drives that answer. Not
// reentrant: the query and serial areas are static.
void GetDiskText(char* text);

// Reads the cleaned serial of physical drive number drive (0 to 15) into serial (size
// bytes) and returns its length; 0, serial untouched, when the drive gives none usable.
unsigned ReadDriveSerial(char* serial, unsigned size, int drive);
