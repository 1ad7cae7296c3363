#include "device/address_notes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr unsigned kLocal = kNoteLocallyAdministered;
constexpr unsigned kVm = kNoteVirtualMachine;
constexpr unsigned kMulti = kNoteMulticast;

// Every listed prefix, both bits, and the neighbours of a prefix that must not match.
TEST(AddressNotes, NotesEachPrefixAndBothBits) {
  const struct {
    const char* text;
    unsigned notes;
  } cases[] = {
      {"00-15-5D-01-02-03", kVm},           // Hyper-V
      {"00-03-FF-A1-B2-C3", kVm},           // Virtual PC
      {"00-05-69-00-00-01", kVm},           // VMware
      {"00-0C-29-12-34-56", kVm},           // VMware
      {"00-1C-14-FF-FF-FF", kVm},           // VMware
      {"00-50-56-C0-00-08", kVm},           // VMware
      {"08-00-27-4E-5F-60", kVm},           // VirtualBox
      {"00-1C-42-00-00-09", kVm},           // Parallels
      {"00-16-3E-7F-00-01", kVm},           // Xen
      {"52-54-00-12-34-56", kLocal | kVm},  // QEMU/KVM: a locally administered prefix
      {"02-12-34-56-78-9A", kLocal},        // a random address
      {"DA-A1-19-00-00-01", kLocal},        // 0xDA: bit 0x02 set among others
      {"01-00-5E-7F-FF-FA", kMulti},        // a multicast group
      {"03-00-00-00-00-01", kLocal | kMulti},
      {"FF-FF-FF-FF-FF-FF", kLocal | kMulti},
      {"00-1A-2B-3C-4D-5E", 0},       // universally administered, not a hypervisor's
      {"00-15-5E-01-02-03", 0},       // one past Hyper-V's prefix
      {"00-50-57-00-00-01", 0},       // one past VMware's
      {"00-16-3D-00-00-01", 0},       // one before Xen's
      {"15-5D-00-00-00-01", kMulti},  // Hyper-V's bytes, in the wrong place
      {"52-54-01-00-00-01", kLocal},  // not QEMU's prefix, but local
      {"00-15-5d-01-02-03", kVm},     // lower case, as the address check accepts
  };
  for (const auto& c : cases) {
    unsigned notes = 0xFFFF;
    EXPECT_TRUE(AddressNotesOfText(c.text, &notes)) << c.text;
    EXPECT_EQ(notes, c.notes) << c.text;
  }
}

TEST(AddressNotes, TakesTheBytesAlone) {
  const unsigned char hyperV[6] = {0x00, 0x15, 0x5D, 0x00, 0x00, 0x00};
  const unsigned char qemu[6] = {0x52, 0x54, 0x00, 0xAB, 0xCD, 0xEF};
  EXPECT_EQ(AddressNotesOf(hyperV), kVm);
  EXPECT_EQ(AddressNotesOf(qemu), kLocal | kVm);
}

TEST(AddressNotes, RefusesWhatIsNoAddressText) {
  for (const char* text :
       {"", "00-00-00-00-00-00", "00-15-5D-01-02", "00:15:5D:01:02:03", "0G-15-5D-01-02-03"}) {
    unsigned notes = 77;
    EXPECT_FALSE(AddressNotesOfText(text, &notes)) << text;
    EXPECT_EQ(notes, 77u) << text;
  }
  unsigned notes = 77;
  EXPECT_FALSE(AddressNotesOfText(nullptr, &notes));
}

// The words scripts match on, in the order lists give them.
TEST(AddressNotes, KeepsItsWords) {
  std::string words;
  for (const AddressNote note : kAddressNotes) words += std::string(AddressNoteWord(note)) + "|";
  EXPECT_EQ(words, "locally administered|virtual machine|multicast|");
  EXPECT_EQ(AddressNoteWords(kMulti | kVm | kLocal),
            "locally administered, virtual machine, multicast");
  EXPECT_EQ(AddressNoteWords(kMulti), "multicast");
  EXPECT_EQ(AddressNoteWords(0), "");
}

}  // namespace
