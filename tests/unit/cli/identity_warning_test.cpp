#include "messages/identity_warning.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/cli/same_facts.h"
#include "tests/unit/fake_seams.h"

namespace {

struct WarningCase {
  const char* device;
  const char* first;
  std::vector<std::wstring> english;  // the lines up to their ":" after the notes
};

// Which address, its notes and advice that fits them; nothing for plain addresses.
TEST(AddressWarningLines, NameTheNotedAddresses) {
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
    ASSERT_EQ(english.size(), c.english.size());
    ASSERT_EQ(chinese.size(), c.english.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
      EXPECT_EQ(english[i].substr(0, c.english[i].size()), c.english[i]);
      EXPECT_EQ(english[i].back(), L'.');
      EXPECT_TRUE(SayTheSame(english[i], chinese[i]));
      // The note words stay the scripts' English ones in both languages.
      const std::wstring words = english[i].substr(
          english[i].find(L'(') + 1, english[i].find(L')') - english[i].find(L'(') - 1);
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
  EXPECT_EQ(calls, (CallLog{"first address", "device address", "os", "cpu", "memory", "disk"}));
  EXPECT_STREQ(facts.firstAddress(), "00-15-5D-01-02-03");
  EXPECT_STREQ(facts.deviceAddress(), "02-12-34-56-78-9A");
  EXPECT_STREQ(device, "02-12-34-56-78-9A");
  EXPECT_STREQ(disk, "Serial 1:EXAMPLE0001\r\n");
}

}  // namespace
