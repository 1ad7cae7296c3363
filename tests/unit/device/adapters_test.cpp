#include "device/adapters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/unit/device/adapter_record_fixture.h"

namespace {

std::string Address(unsigned char last) {
  char text[kMacAddressTextSize] = {};
  const unsigned char address[6] = {static_cast<unsigned char>(last ? 0x02 : 0), 0, 0, 0, 0, last};
  FormatMacAddress(address, text);
  return text;
}

constexpr std::uint32_t kEthernet = kAdapterTypeEthernet;
constexpr std::uint32_t kWireless = kAdapterTypeWireless;
constexpr std::uint32_t kTunnel = 131;

struct ChoiceCase {
  const char* name;
  std::vector<AdapterRecord> adapters;
  std::string first;
  std::string device;
};

std::vector<AdapterRecord> Repeat(const AdapterRecord& record, int times) {
  return std::vector<AdapterRecord>(times, record);
}

std::vector<AdapterRecord> Join(std::vector<AdapterRecord> front,
                                const std::vector<AdapterRecord>& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

std::vector<ChoiceCase> ChoiceCases() {
  AdapterRecord unterminatedUsb = Adapter("", kEthernet, 0x51);
  std::memset(unterminatedUsb.description, 'x', sizeof unterminatedUsb.description);
  std::memcpy(unterminatedUsb.description + sizeof unterminatedUsb.description - 3, "USB", 3);

  return {
      {"wireless listed before wired",
       {Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x01),
        Adapter("Realtek PCIe GbE", kEthernet, 0x02)},
       Address(0x01),
       Address(0x02)},
      {"all-zero wired passed over for the next wired",
       {Adapter("Realtek PCIe GbE", kEthernet, 0), Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x03),
        Adapter("Intel I219-V", kEthernet, 0x04)},
       Address(0),
       Address(0x04)},
      {"all-zero wired falls back to wireless",
       {Adapter("Realtek PCIe GbE", kEthernet, 0), Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x05)},
       Address(0),
       Address(0x05)},
      {"USB Ethernet is not wired: a later wired wins",
       {Adapter("ASIX USB Gigabit Ethernet", kEthernet, 0x06),
        Adapter("Realtek PCIe GbE", kEthernet, 0x07)},
       Address(0x06),
       Address(0x07)},
      {"USB Ethernet alone is chosen through the other list",
       {Adapter("ASIX USB Gigabit Ethernet", kEthernet, 0x08)},
       Address(0x08),
       Address(0x08)},
      {"USB Bluetooth lands among Bluetooth and beats other",
       {Adapter("Generic USB Ethernet", kEthernet, 0x09),
        Adapter("Bluetooth USB PAN", kEthernet, 0x0A)},
       Address(0x09),
       Address(0x0A)},
      {"Bluetooth Ethernet loses to wireless",
       {Adapter("Bluetooth Device (Personal Area Network)", kEthernet, 0x0B),
        Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x0C)},
       Address(0x0B),
       Address(0x0C)},
      {"Bluetooth of any type",
       {Adapter("Hyper-V Virtual Ethernet", kEthernet, 0x0D),
        Adapter("Bluetooth PAN", kTunnel, 0x0E)},
       Address(0x0D),
       Address(0x0E)},
      {"virtual Bluetooth is other",
       {Adapter("Virtual Bluetooth Ethernet", kEthernet, 0x0F),
        Adapter("Bluetooth PAN", kEthernet, 0x10)},
       Address(0x0F),
       Address(0x10)},
      {"virtual wireless is other",
       {Adapter("Microsoft Wi-Fi Direct Virtual Adapter", kWireless, 0x11),
        Adapter("Bluetooth PAN", kEthernet, 0x12)},
       Address(0x11),
       Address(0x12)},
      {"words count case-sensitively",
       {Adapter("Hyper-V Virtual Ethernet", kEthernet, 0x13),
        Adapter("virtual usb bluetooth", kEthernet, 0x14)},
       Address(0x13),
       Address(0x14)},
      {"only virtual adapters: first valid of them",
       {Adapter("Hyper-V Virtual Ethernet", kEthernet, 0),
        Adapter("VirtualBox Host-Only", kEthernet, 0x15),
        Adapter("VMware Virtual Ethernet", kEthernet, 0x16)},
       Address(0),
       Address(0x15)},
      {"a full wired list sends a plain Ethernet adapter to other",
       Join(Repeat(Adapter("Realtek PCIe GbE", kEthernet, 0), 10),
            {Adapter("Intel I219-V", kEthernet, 0x17)}),
       Address(0), Address(0x17)},
      {"wireless beats a wired adapter pushed to other",
       Join(Repeat(Adapter("Realtek PCIe GbE", kEthernet, 0), 10),
            {Adapter("Intel I219-V", kEthernet, 0x18),
             Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x19)}),
       Address(0), Address(0x19)},
      {"a full other list drops the rest",
       Join(Repeat(Adapter("Hyper-V Virtual Ethernet", kEthernet, 0), 10),
            {Adapter("VMware Virtual Ethernet", kEthernet, 0x1A)}),
       Address(0), ""},
      {"other lengths are invisible to both",
       {Adapter("Realtek PCIe GbE", kEthernet, 0x1B, 8),
        Adapter("Teredo Tunneling", kTunnel, 0x1C, 0),
        Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x1D)},
       Address(0x1D),
       Address(0x1D)},
      {"only other lengths",
       {Adapter("Realtek PCIe GbE", kEthernet, 0x1E, 8),
        Adapter("Teredo Tunneling", kTunnel, 0x1F, 0)},
       "",
       ""},
      {"no adapters", {}, "", ""},
      {"a description filling its field without a zero byte",
       {unterminatedUsb, Adapter("Realtek PCIe GbE", kEthernet, 0x52)},
       Address(0x51),
       Address(0x52)},
  };
}

TEST(AdapterChoice, FirstAndDeviceAddresses) {
  for (const ChoiceCase& c : ChoiceCases()) {
    SCOPED_TRACE(c.name);
    char first[kMacAddressTextSize] = {};
    char device[kMacAddressTextSize] = {};
    ChooseFirstMacAddress(c.adapters.data(), c.adapters.size(), first);
    ChooseDeviceMacAddress(c.adapters.data(), c.adapters.size(), device);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(device, c.device);
  }
}

// A recording chooser answers as the plain one does, and the records it marks as first
// and chosen hold exactly those answers.
TEST(AdapterChoice, RecordedDecisionsMatchTheAnswers) {
  for (const ChoiceCase& c : ChoiceCases()) {
    SCOPED_TRACE(c.name);
    std::vector<AdapterDecision> decisions;
    CAdapterChooser chooser(&decisions);
    for (const AdapterRecord& record : c.adapters) chooser.Add(record);
    char first[kMacAddressTextSize] = {};
    char device[kMacAddressTextSize] = {};
    chooser.ChooseFirst(first);
    chooser.ChooseDevice(device);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(device, c.device);
    ASSERT_EQ(decisions.size(), c.adapters.size());
    std::string markedFirst, markedDevice;
    for (const AdapterDecision& decision : decisions) {
      char text[kMacAddressTextSize] = {};
      FormatMacAddress(decision.record.address, text);
      if (decision.first) markedFirst += text;
      if (decision.device == DeviceVerdict::kChosen) markedDevice += text;
    }
    EXPECT_EQ(markedFirst, c.first);
    EXPECT_EQ(markedDevice, c.device);
  }
}

struct Decided {
  AdapterKind kind;
  AdapterKind ruleKind;
  bool first;
  DeviceVerdict verdict;
  std::size_t chosen;  // position of the chosen record, for the two "never reached" verdicts
};

struct DecisionCase {
  const char* name;
  std::vector<AdapterRecord> adapters;
  std::vector<Decided> decided;
};

std::vector<Decided> Repeat(const Decided& decided, int times) {
  return std::vector<Decided>(times, decided);
}

std::vector<Decided> Join(std::vector<Decided> front, const std::vector<Decided>& back) {
  front.insert(front.end(), back.begin(), back.end());
  return front;
}

constexpr AdapterKind kWiredKind = AdapterKind::kWired;
constexpr AdapterKind kWirelessKind = AdapterKind::kWireless;
constexpr AdapterKind kOtherKind = AdapterKind::kOther;
constexpr AdapterKind kUncounted = AdapterKind::kNotCounted;

std::vector<DecisionCase> DecisionCases() {
  const AdapterRecord zeroWired = Adapter("Realtek PCIe GbE", kEthernet, 0);
  const AdapterRecord zeroVirtual = Adapter("Hyper-V Virtual Ethernet", kEthernet, 0);
  const Decided firstZeroWired = {kWiredKind, kWiredKind, true, DeviceVerdict::kAllZero, 0};
  const Decided zeroWiredWalked = {kWiredKind, kWiredKind, false, DeviceVerdict::kAllZero, 0};
  const Decided zeroOtherWalked = {kOtherKind, kOtherKind, false, DeviceVerdict::kAllZero, 0};
  return {
      {"an all-zero wired adapter is walked, the wireless one chosen",
       {zeroWired, Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x05)},
       {firstZeroWired, {kWirelessKind, kWirelessKind, false, DeviceVerdict::kChosen, 1}}},
      // The all-zero virtual adapter is never reached, so its address is not its reason.
      {"the walk goes kind by kind and stops at the first valid address",
       {zeroVirtual, zeroWired, Adapter("Intel I219-V", kEthernet, 0x04),
        Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x03),
        Adapter("Realtek PCIe GbE", kEthernet, 0x06)},
       {{kOtherKind, kOtherKind, true, DeviceVerdict::kPreferredChosen, 2},
        zeroWiredWalked,
        {kWiredKind, kWiredKind, false, DeviceVerdict::kChosen, 2},
        {kWirelessKind, kWirelessKind, false, DeviceVerdict::kPreferredChosen, 2},
        {kWiredKind, kWiredKind, false, DeviceVerdict::kEarlierChosen, 2}}},
      {"other lengths are counted by neither choice",
       {Adapter("Realtek PCIe GbE", kEthernet, 0x1B, 8),
        Adapter("Teredo Tunneling", kTunnel, 0x1C, 0),
        Adapter("Intel Wi-Fi 6 AX201", kWireless, 0x1D)},
       {{kUncounted, kUncounted, false, DeviceVerdict::kNotSixBytes, 0},
        {kUncounted, kUncounted, false, DeviceVerdict::kNotSixBytes, 0},
        {kWirelessKind, kWirelessKind, true, DeviceVerdict::kChosen, 2}}},
      {"a wired adapter beyond a full wired list is counted as other",
       Join(Repeat(zeroWired, 10), {Adapter("Intel I219-V", kEthernet, 0x17)}),
       Join(Join({firstZeroWired}, Repeat(zeroWiredWalked, 9)),
            {{kOtherKind, kWiredKind, false, DeviceVerdict::kChosen, 10}})},
      {"beyond a full other list a record is not counted",
       Join(Repeat(zeroVirtual, 10), {Adapter("VMware Virtual Ethernet", kEthernet, 0x1A)}),
       Join(Join({{kOtherKind, kOtherKind, true, DeviceVerdict::kAllZero, 0}},
                 Repeat(zeroOtherWalked, 9)),
            {{kUncounted, kOtherKind, false, DeviceVerdict::kListsFull, 0}})},
      {"a wired adapter finds both its list and the other list full",
       Join(Join(Repeat(zeroVirtual, 10), Repeat(zeroWired, 10)),
            {Adapter("Intel I219-V", kEthernet, 0x18)}),
       Join(Join(Join({{kOtherKind, kOtherKind, true, DeviceVerdict::kAllZero, 0}},
                      Repeat(zeroOtherWalked, 9)),
                 Repeat(zeroWiredWalked, 10)),
            {{kUncounted, kWiredKind, false, DeviceVerdict::kListsFull, 0}})},
  };
}

TEST(AdapterChoice, RecordsWhyEachAdapterWasTakenOrPassedOver) {
  for (const DecisionCase& c : DecisionCases()) {
    SCOPED_TRACE(c.name);
    std::vector<AdapterDecision> decisions;
    CAdapterChooser chooser(&decisions);
    for (const AdapterRecord& record : c.adapters) chooser.Add(record);
    char text[kMacAddressTextSize] = {};
    chooser.ChooseDevice(text);
    ASSERT_EQ(decisions.size(), c.decided.size());
    for (std::size_t i = 0; i < decisions.size(); ++i) {
      SCOPED_TRACE("record " + std::to_string(i));
      const Decided& want = c.decided[i];
      EXPECT_EQ(decisions[i].kind, want.kind);
      EXPECT_EQ(decisions[i].ruleKind, want.ruleKind);
      EXPECT_EQ(decisions[i].first, want.first);
      EXPECT_EQ(decisions[i].device, want.verdict);
      const bool reached = want.verdict == DeviceVerdict::kChosen ||
                           want.verdict == DeviceVerdict::kPreferredChosen ||
                           want.verdict == DeviceVerdict::kEarlierChosen;
      if (reached) {
        EXPECT_EQ(decisions[i].chosenPosition, want.chosen);
      }
    }
  }
}

// Before the device choice runs a counted record is undecided; a list that held entries
// before keeps them, and positions are indexes into the whole list.
TEST(AdapterChoice, DecisionsAppendAfterWhatTheListHeld) {
  std::vector<AdapterDecision> decisions(2);
  CAdapterChooser chooser(&decisions);
  chooser.Add(Adapter("Realtek PCIe GbE", kEthernet, 0));
  chooser.Add(Adapter("Intel I219-V", kEthernet, 0x04));
  ASSERT_EQ(decisions.size(), 4u);
  EXPECT_EQ(decisions[3].device, DeviceVerdict::kNotWalked);
  char text[kMacAddressTextSize] = {};
  EXPECT_TRUE(chooser.ChooseDevice(text));
  EXPECT_EQ(decisions[2].device, DeviceVerdict::kAllZero);
  EXPECT_EQ(decisions[3].device, DeviceVerdict::kChosen);
  EXPECT_EQ(decisions[3].chosenPosition, 3u);
  EXPECT_FALSE(decisions[0].first);
}

TEST(AdapterChoice, NoAnswerLeavesTheTextUntouched) {
  const AdapterRecord zeroOnly = Adapter("Realtek PCIe GbE", kEthernet, 0);
  char text[kMacAddressTextSize];
  std::memset(text, 'q', sizeof text);
  CAdapterChooser chooser;
  EXPECT_FALSE(chooser.ChooseFirst(text));
  chooser.Add(zeroOnly);
  EXPECT_FALSE(chooser.ChooseDevice(text));
  EXPECT_EQ(std::string(text, sizeof text), std::string(sizeof text, 'q'));
}

TEST(AdapterChoice, AddressTextUsesTheFirstSixBytesInUpperCase) {
  const unsigned char address[8] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0xFF, 0xFF};
  char text[kMacAddressTextSize];
  std::memset(text, 'q', sizeof text);
  FormatMacAddress(address, text);
  EXPECT_STREQ(text, "00-1A-2B-3C-4D-5E");
}

}  // namespace
