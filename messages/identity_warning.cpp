#include "messages/identity_warning.h"

#include <cstring>

#include "device/address_notes.h"

namespace {

// %1 the address, %2 its notes (the device layer's words, in English in both languages, as
// scripts read them), %3 what keeps it stable.
const CliText kDeviceAddressNoted = {L"note: device address %1 (%2): %3",
                                     L"注意：设备地址 %1（%2）：%3"};
const CliText kFirstAddressNoted = {L"note: first address %1 (%2): %3",
                                    L"注意：第一个地址 %1（%2）：%3"};
const CliText kBothAddressesNoted = {L"note: device address and first address %1 (%2): %3",
                                     L"注意：设备地址和第一个地址 %1（%2）：%3"};

// What the activation needs: the same address at the next generation.
const CliText kKeepVirtualMachine = {
    L"the file lasts only while the virtual machine keeps this address; give it a fixed "
    L"address in the virtual machine's settings, then generate again.",
    L"只有虚拟机保留此地址时，该文件才有效；请在虚拟机设置中为它指定固定地址，然后重新生成。"};
const CliText kKeepLocallyAdministered = {
    L"the address may be random or set by software, and the file lasts only while it stays; "
    L"turn random hardware addresses off for that network, or generate again once the "
    L"virtual or tunnel adapter is gone.",
    L"该地址可能是随机的或由软件设置，只有它不变时该文件才有效；请为该网络关闭随机硬件地址，"
    L"或在虚拟网卡或隧道网卡移除后重新生成。"};
const CliText kKeepMulticast = {
    L"no adapter should have a multicast address; check the adapter's settings, then "
    L"generate again.",
    L"网卡不应使用组播地址；请检查网卡设置，然后重新生成。"};

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

const CliText& AdviceFor(unsigned notes) {
  if ((notes & kNoteVirtualMachine) != 0) return kKeepVirtualMachine;
  if ((notes & kNoteLocallyAdministered) != 0) return kKeepLocallyAdministered;
  return kKeepMulticast;
}

void AddLine(const CliText& pattern, const char* address, unsigned notes, CliLanguage language,
             std::vector<std::wstring>* lines) {
  lines->push_back(FilledIn(pattern.In(language), {Widen(address), Widen(AddressNoteWords(notes)),
                                                   AdviceFor(notes).In(language)}));
}

}  // namespace

void CAddressKeepingFacts::ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) {
  m_facts.ReadFirstMacAddress(text);
  std::memcpy(m_first, text, sizeof m_first);
  m_first[kMacAddressTextSize - 1] = '\0';
}

void CAddressKeepingFacts::ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) {
  m_facts.ReadDeviceMacAddress(text);
  std::memcpy(m_device, text, sizeof m_device);
  m_device[kMacAddressTextSize - 1] = '\0';
}

std::vector<std::wstring> AddressWarningLines(const char* deviceAddress, const char* firstAddress,
                                              CliLanguage language) {
  std::vector<std::wstring> lines;
  unsigned deviceNotes = 0;
  unsigned firstNotes = 0;
  const bool device = AddressNotesOfText(deviceAddress, &deviceNotes) && deviceNotes != 0;
  const bool first = AddressNotesOfText(firstAddress, &firstNotes) && firstNotes != 0;
  if (device && first && std::strcmp(deviceAddress, firstAddress) == 0) {
    AddLine(kBothAddressesNoted, deviceAddress, deviceNotes, language, &lines);
    return lines;
  }
  if (device) AddLine(kDeviceAddressNoted, deviceAddress, deviceNotes, language, &lines);
  if (first) AddLine(kFirstAddressNoted, firstAddress, firstNotes, language, &lines);
  return lines;
}
