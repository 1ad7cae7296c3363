#include "device/adapters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

AdapterRecord Adapter(const char* description, std::uint32_t type, unsigned char last,
                      std::uint32_t length = 6) {
  AdapterRecord record = {};
  std::strncpy(record.description, description, sizeof record.description);
  record.type = type;
  record.addressLength = length;
  // A locally administered address whose last byte tells the adapters apart; 0 gives the
  // all-zero address.
  const unsigned char address[kAdapterAddressSize] = {
      static_cast<unsigned char>(last ? 0x02 : 0), 0, 0, 0, 0, last, 0xEE, 0xEE};
  std::memcpy(record.address, address, sizeof address);
  return record;
}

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
