/*
 * Builds the extra stderr lines a generation prints: one line per noted address, and one line when
 * the processor text comes from an x64 emulator on ARM64. Each line is in the user's language.
 * CAddressKeepingFacts wraps another CDeviceFacts and forwards every read to it. It also keeps
 * copies of the two addresses and the processor text, so the caller can read them afterwards and
 * pass them to AddressWarningLines and ProcessorNoteLines. Each line is a CliText pattern chosen
 * by language and completed by FilledIn.
 */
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

// %1 the processor text. What the centre makes of the file is the same; what it must not
// take the text for is told.
const CliText kEmulatedProcessor = {
    L"note: this x64 program runs emulated on an ARM64 processor (Windows on ARM): the "
    L"processor text \"%1\" is the emulator's, not the processor's, and reads alike on every "
    L"such machine; the file still tells the machine by its addresses.",
    L"注意：此 x64 程序在 ARM64 处理器上以仿真方式运行（Windows on ARM）：处理器文本“%1”来自"
    L"仿真器，而非处理器本身，在每台此类设备上都相同；该文件仍以网卡地址区分本机。"};

// Each byte becomes one wchar_t of the same value, with no code-page conversion. This suits the
// ASCII address and note texts this file feeds it.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The virtual-machine note outranks the locally administered note. For example, notes with both
// bits set get the virtual-machine advice. Any other nonzero notes fall through to the multicast
// advice.
const CliText& AdviceFor(unsigned notes) {
  if ((notes & kNoteVirtualMachine) != 0) return kKeepVirtualMachine;
  if ((notes & kNoteLocallyAdministered) != 0) return kKeepLocallyAdministered;
  return kKeepMulticast;
}

// The note words in %2 come from AddressNoteWords and do not follow the chosen language. Only the
// pattern and the advice in %3 do.
void AddLine(const CliText& pattern, const char* address, unsigned notes, CliLanguage language,
             std::vector<std::wstring>* lines) {
  lines->push_back(FilledIn(pattern.In(language), {Widen(address), Widen(AddressNoteWords(notes)),
                                                   AdviceFor(notes).In(language)}));
}

}  // namespace

// Forwards first, so the caller receives exactly what the wrapped reader wrote. The copy's last
// byte is then forced to NUL, so firstAddress() stays a terminated string even if the reader
// filled the whole buffer.
void CAddressKeepingFacts::ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) {
  m_facts.ReadFirstMacAddress(text);
  std::memcpy(m_first, text, sizeof m_first);
  m_first[kMacAddressTextSize - 1] = '\0';
}

// The same forward-then-copy pattern as the addresses. The terminator keeps cpuModel() safe for
// ProcessorNoteLines, which reads it up to NUL.
void CAddressKeepingFacts::ReadCpuModelText(char (&text)[kCpuModelTextSize]) {
  m_facts.ReadCpuModelText(text);
  std::memcpy(m_cpuModel, text, sizeof m_cpuModel);
  m_cpuModel[kCpuModelTextSize - 1] = '\0';
}

// Like ReadFirstMacAddress: m_device is a terminated copy of what the wrapped reader gave.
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
  // An address gets a line only when AddressNotesOfText accepts its text and the text carries at
  // least one note. Text it rejects, or an address with no notes, adds nothing.
  const bool device = AddressNotesOfText(deviceAddress, &deviceNotes) && deviceNotes != 0;
  const bool first = AddressNotesOfText(firstAddress, &firstNotes) && firstNotes != 0;
  // When both are noted and are the same text, one combined line is written, using the device
  // address's notes.
  if (device && first && std::strcmp(deviceAddress, firstAddress) == 0) {
    AddLine(kBothAddressesNoted, deviceAddress, deviceNotes, language, &lines);
    return lines;
  }
  // Otherwise the device line comes before the first-address line. Two different noted addresses
  // give two lines.
  if (device) AddLine(kDeviceAddressNoted, deviceAddress, deviceNotes, language, &lines);
  if (first) AddLine(kFirstAddressNoted, firstAddress, firstNotes, language, &lines);
  return lines;
}

std::vector<std::wstring> ProcessorNoteLines(X64Emulation emulation, const char* cpuModel,
                                             CliLanguage language) {
  // Any other emulation value gives no line.
  if (emulation != X64Emulation::kOnArm64) return {};
  // A brand string is printable ASCII; another byte, which a processor should not give, is
  // shown as "?" rather than read in some code page.
  std::wstring text;
  // Bytes outside 0x20..0x7E each become one '?'. For example, a tab (0x09) or a DEL (0x7F) shows
  // as '?', while "Intel" passes through unchanged.
  for (const char* c = cpuModel; *c != '\0'; ++c) {
    const unsigned char byte = static_cast<unsigned char>(*c);
    text += byte >= 0x20 && byte < 0x7F ? static_cast<wchar_t>(byte) : L'?';
  }
  return {FilledIn(kEmulatedProcessor.In(language), {text})};
}
