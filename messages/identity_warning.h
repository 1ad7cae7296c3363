// The line a generation adds when an address the file identifies the machine by has a note
// (device/address_notes.h): which address, its notes, and what keeps it stable, in the
// user's language. The file is written and the exit code is the same either way.
#pragma once

#include <string>
#include <vector>

#include "activation/device_facts.h"
#include "messages/cli_language.h"

// The device facts of another reader, passed through, keeping the two addresses it gave.
class CAddressKeepingFacts : public CDeviceFacts {
 public:
  explicit CAddressKeepingFacts(CDeviceFacts& facts) : m_facts(facts) {}
  void ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) override;
  void ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) override;
  void ReadOsVersionText(char (&text)[kOsVersionTextSize]) override {
    m_facts.ReadOsVersionText(text);
  }
  void ReadCpuModelText(char (&text)[kCpuModelTextSize]) override {
    m_facts.ReadCpuModelText(text);
  }
  void ReadMemoryText(char (&text)[kMemoryTextSize]) override { m_facts.ReadMemoryText(text); }
  void ReadDiskText(char (&text)[kDiskTextSize]) override { m_facts.ReadDiskText(text); }

  const char* firstAddress() const { return m_first; }
  const char* deviceAddress() const { return m_device; }

 private:
  CDeviceFacts& m_facts;
  char m_first[kMacAddressTextSize] = {};
  char m_device[kMacAddressTextSize] = {};
};

// One line per noted address, the device address first; one line when both are the same
// text. None when neither has a note or is an address text. Without line ends.
std::vector<std::wstring> AddressWarningLines(const char* deviceAddress, const char* firstAddress,
                                              CliLanguage language);
