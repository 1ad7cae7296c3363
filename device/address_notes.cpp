#include "device/address_notes.h"

#include <cstring>

#include "device/hex_digits.h"
#include "device/mac_address.h"

namespace {

// Organisationally unique identifiers that hypervisors give the adapters of their guests.
// Each comes from the IEEE's public MA-L registry (the assignee it lists in brackets), except
// where said otherwise.
const unsigned char kVirtualMachinePrefixes[][3] = {
    {0x00, 0x15, 0x5D},  // Hyper-V (Microsoft Corporation)
    {0x00, 0x03, 0xFF},  // Virtual PC, older Hyper-V (Microsoft Corporation)
    {0x00, 0x05, 0x69},  // VMware (VMware, Inc.)
    {0x00, 0x0C, 0x29},  // VMware, generated addresses (VMware, Inc.)
    {0x00, 0x1C, 0x14},  // VMware (VMware, Inc.)
    {0x00, 0x50, 0x56},  // VMware, ESX and static addresses (VMware, Inc.)
    {0x08, 0x00, 0x27},  // VirtualBox (PCS Systemtechnik GmbH)
    {0x00, 0x1C, 0x42},  // Parallels (Parallels, Inc.)
    {0x00, 0x16, 0x3E},  // Xen (Xensource, Inc.)
    // QEMU and KVM: not in the registry; QEMU's own default prefix, a locally administered
    // one (bit 0x02 of 0x52 is set), so such an address carries both notes.
    {0x52, 0x54, 0x00},
};

}  // namespace

unsigned AddressNotesOf(const unsigned char* address) {
  unsigned notes = 0;
  if ((address[0] & 0x02) != 0) notes |= kNoteLocallyAdministered;
  for (const auto& prefix : kVirtualMachinePrefixes) {
    if (std::memcmp(address, prefix, sizeof prefix) == 0) notes |= kNoteVirtualMachine;
  }
  if ((address[0] & 0x01) != 0) notes |= kNoteMulticast;
  return notes;
}

bool AddressNotesOfText(const char* text, unsigned* notes) {
  // The all-zero address is no adapter's; the acceptance rule is the address check's.
  if (!IsValidMacAddress(text)) return false;
  unsigned char address[6];
  for (int i = 0; i < 6; ++i) {
    address[i] = static_cast<unsigned char>(HexDigitValue(text[3 * i]) << 4 |
                                            HexDigitValue(text[3 * i + 1]));
  }
  *notes = AddressNotesOf(address);
  return true;
}

const char* AddressNoteWord(AddressNote note) {
  switch (note) {
    case kNoteLocallyAdministered:
      return "locally administered";
    case kNoteVirtualMachine:
      return "virtual machine";
    case kNoteMulticast:
      return "multicast";
  }
  return "";
}

std::string AddressNoteWords(unsigned notes) {
  std::string words;
  for (const AddressNote note : kAddressNotes) {
    if ((notes & note) == 0) continue;
    if (!words.empty()) words += ", ";
    words += AddressNoteWord(note);
  }
  return words;
}
