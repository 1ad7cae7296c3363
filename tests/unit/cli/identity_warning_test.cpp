/*
 * Checks the notes printed beside a generation. AddressWarningLines covers the device and first
 * address texts, and ProcessorNoteLines covers an emulated x64 run. CAddressKeepingFacts passes
 * each read on to a fake platform and keeps the addresses and processor text it returned. Each
 * note is checked in English and compared with its Chinese form through SayTheSame, and the byte
 * 0x80 in processor text is shown as "?".
 */
#include "messages/identity_warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activation/pipeline.h"
#include "tests/unit/cli/same_facts.h"
#include "tests/unit/fake_seams.h"

namespace {

// english holds the start of each expected line, which is compared as a prefix; an empty list
// means no line at all.
struct WarningCase {
  const char* device;
  const char* first;
  std::vector<std::wstring> english;  // the lines up to their ":" after the notes
};

// Which address, its notes and advice that fits them; nothing for plain addresses.
TEST(AddressWarningLines, NameTheNotedAddresses) {
  // Plain addresses give no line, whether they differ or match. A noted address shared by both
  // gives one line naming both. Two noted addresses give two lines, the device address's first.
  const std::vector<WarningCase> cases = {
      {"00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F", {}},
      {"00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5E", {}},
      {"00-15-5D-01-02-03",
       "00-1A-2B-3C-4D-5E",
       {L"note: device address 00-15-5D-01-02-03 (virtual machine): the file lasts only while "
        L"the virtual machine keeps this address"}},
      {"00-1A-2B-3C-4D-5E",
       "02-12-34-56-78-9A",
       {L"note: first address 02-12-34-56-78-9A (locally administered): the address may be "
        L"random or set by software"}},
      {"52-54-00-12-34-56",
       "52-54-00-12-34-56",
       {L"note: device address and first address 52-54-00-12-34-56 (locally administered, "
        L"virtual machine): the file lasts only while the virtual machine keeps this address"}},
      {"02-12-34-56-78-9B",
       "01-00-5E-00-00-01",
       {L"note: device address 02-12-34-56-78-9B (locally administered): the address may be "
        L"random or set by software",
        L"note: first address 01-00-5E-00-00-01 (multicast): no adapter should have a multicast "
        L"address"}},
      // What the address check refuses ends the generation before any line.
      {"", "00-00-00-00-00-00", {}},
  };
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(std::string(c.device) + " " + c.first);
    const std::vector<std::wstring> english =
        AddressWarningLines(c.device, c.first, CliLanguage::kEnglish);
    const std::vector<std::wstring> chinese =
        AddressWarningLines(c.device, c.first, CliLanguage::kChinese);
    // Asserted so the indexing below stays in range in both languages.
    ASSERT_EQ(english.size(), c.english.size());
    ASSERT_EQ(chinese.size(), c.english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      EXPECT_EQ(english[i].substr(0, c.english[i].size()), c.english[i]);
      EXPECT_EQ(english[i].back(), L'.');
      EXPECT_TRUE(SayTheSame(english[i], chinese[i]));
      // The note words stay the scripts' English ones in both languages.
      const std::wstring words = english[i].substr(
          english[i].find(L'(') + 1, english[i].find(L')') - english[i].find(L'(') - 1);
      // The notes between the first "(" and ")", such as "locally administered, virtual machine",
      // must appear verbatim inside the Chinese line's full-width parentheses.
      EXPECT_NE(chinese[i].find(L"（" + words + L"）"), std::wstring::npos);
      EXPECT_EQ(english[i].find_first_of(L"\r\n"), std::wstring::npos);
    }
  }
}

TEST(AddressKeepingFacts, PassesEveryFactThroughAndKeepsTheAddresses) {
  CallLog calls;
  CFakeDeviceFacts platform(calls);
  platform.m_firstAddress = "00-15-5D-01-02-03";
  platform.m_deviceAddress = "02-12-34-56-78-9A";
  // facts wraps platform; every read below goes through facts only.
  CAddressKeepingFacts facts(platform);
  char first[kMacAddressTextSize] = {};
  char device[kMacAddressTextSize] = {};
  char os[kOsVersionTextSize] = {};
  char cpu[kCpuModelTextSize] = {};
  char memory[kMemoryTextSize] = {};
  char disk[kDiskTextSize] = {};
  facts.ReadFirstMacAddress(first);
  facts.ReadDeviceMacAddress(device);
  facts.ReadOsVersionText(os);
  facts.ReadCpuModelText(cpu);
  facts.ReadMemoryText(memory);
  facts.ReadDiskText(disk);
  // Each read reached the platform once, in the order made, and the address text reached the
  // caller's buffer as well as being kept.
  EXPECT_EQ(calls, (CallLog{"first address", "device address", "os", "cpu", "memory", "disk"}));
  EXPECT_STREQ(facts.firstAddress(), "00-15-5D-01-02-03");
  EXPECT_STREQ(facts.deviceAddress(), "02-12-34-56-78-9A");
  EXPECT_STREQ(device, "02-12-34-56-78-9A");
  // The processor text is kept after it was read into cpu; it and the disk text are the fake's own
  // values.
  EXPECT_STREQ(facts.cpuModel(), "Example Processor 2.40GHz");
  EXPECT_STREQ(disk, "Serial 1:EXAMPLE0001\r\n");
}

// What the system says of the process (IsWow64Process2, or nothing where Windows lacks it)
// decides whether the processor text the document holds is named as an emulator's.
TEST(ProcessorNoteLines, NameAnEmulatedX64RunAndTheTextItsDocumentHolds) {
  struct Case {
    const char* what;
    MachineAnswer answer;
    bool noted;
  };
  // As the labels show, the first field tells whether the call answered. A note is expected only
  // when it answered and the native machine is ARM64, whatever the process machine, so the failed
  // call naming ARM64 gives none.
  const Case cases[] = {
      {"no IsWow64Process2 (Windows 7)", {false, kMachineUnknown, kMachineUnknown}, false},
      {"an x64 processor", {true, kMachineUnknown, kMachineAmd64}, false},
      {"an x86 program on x64 (WOW64)", {true, kMachineI386, kMachineAmd64}, false},
      {"x64 emulated on ARM64", {true, kMachineUnknown, kMachineArm64}, true},
      {"x86 emulated on ARM64", {true, kMachineI386, kMachineArm64}, true},
      {"a failed call says nothing", {false, kMachineUnknown, kMachineArm64}, false},
  };
  CallLog calls;
  CFakeDeviceFacts platform(calls);
  platform.m_cpuModel = "Virtual CPU @ 3.41GHz";
  CAddressKeepingFacts facts(platform);
  std::string document;
  // Composing the document makes the reads, so cpuModel() afterwards holds the processor text the
  // document carries, which each note must quote.
  ASSERT_TRUE(ComposeActivationDocument(facts, &document));
  for (const Case& c : cases) {
    const X64Emulation emulation = X64EmulationOf(c.answer);
    const std::vector<std::wstring> english =
        ProcessorNoteLines(emulation, facts.cpuModel(), CliLanguage::kEnglish);
    const std::vector<std::wstring> chinese =
        ProcessorNoteLines(emulation, facts.cpuModel(), CliLanguage::kChinese);
    // When nothing is noted, neither language adds a line.
    if (!c.noted) {
      EXPECT_TRUE(english.empty() && chinese.empty()) << c.what;
      continue;
    }
    ASSERT_EQ(english.size(), 1u) << c.what;
    ASSERT_EQ(chinese.size(), 1u) << c.what;
    // The English note is pinned whole; the Chinese one only by its note prefix and by the
    // processor text in Chinese quotes.
    EXPECT_EQ(english[0],
              L"note: this x64 program runs emulated on an ARM64 processor (Windows on ARM): "
              L"the processor text \"Virtual CPU @ 3.41GHz\" is the emulator's, not the "
              L"processor's, and reads alike on every such machine; the file still tells the "
              L"machine by its addresses.")
        << c.what;
    EXPECT_EQ(chinese[0].rfind(L"注意：", 0), 0u) << c.what;
    EXPECT_NE(chinese[0].find(L"“Virtual CPU @ 3.41GHz”"), std::wstring::npos) << c.what;
  }
  // A byte no brand string holds is not read in some code page.
  EXPECT_NE(ProcessorNoteLines(X64Emulation::kOnArm64,
                               "A\x80"
                               "B",
                               CliLanguage::kEnglish)[0]
                .find(L"\"A?B\""),
            std::wstring::npos);
}

}  // namespace
