// The line a generation adds when an address the file identifies the machine by has a note
// (device/address_notes.h): which address, its notes, and what keeps it stable, in the
// user's language; and the line that says the processor text is an emulator's
// (device/machine_emulation.h). The file is written and the exit code is the same either way.
#pragma once

#include <string>
#include <vector>

#include "activation/device_facts.h"
#include "device/machine_emulation.h"
#include "messages/cli_language.h"

// The device facts of another reader, passed through, keeping the two addresses and the
// processor text it gave.
class CAddressKeepingFacts : public CDeviceFacts {
 public:
  explicit CAddressKeepingFacts(CDeviceFacts& facts) : m_facts(facts) {}
  void ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) override;
  void ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) override;
  void ReadOsVersionText(char (&text)[kOsVersionTextSize]) override {
    m_facts.ReadOsVersionText(text);
  }
  void ReadCpuModelText(char (&text)[kCpuModelTextSize]) override;
  void ReadMemoryText(char (&text)[kMemoryTextSize]) override { m_facts.ReadMemoryText(text); }
  void ReadDiskText(char (&text)[kDiskTextSize]) override { m_facts.ReadDiskText(text); }

  const char* firstAddress() const { return m_first; }
  const char* deviceAddress() const { return m_device; }
  const char* cpuModel() const { return m_cpuModel; }

 private:
  CDeviceFacts& m_facts;
  char m_first[kMacAddressTextSize] = {};
  char m_device[kMacAddressTextSize] = {};
  char m_cpuModel[kCpuModelTextSize] = {};
};

// One line per noted address, the device address first; one line when both are the same
// text. None when neither has a note or is an address text. Without line ends.
std::vector<std::wstring> AddressWarningLines(const char* deviceAddress, const char* firstAddress,
                                              CliLanguage language);

// One line when this run is x64 emulated on ARM64: the processor text cpuModel (as the
// document holds it) is the emulator's, not the processor's. None otherwise. Without a
// line end.
std::vector<std::wstring> ProcessorNoteLines(X64Emulation emulation, const char* cpuModel,
                                             CliLanguage language);
