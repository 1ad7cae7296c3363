// What a hardware address says about the adapter behind it, from its six bytes alone: the
// notes that warn that an identity built on it may not last. The words are read by scripts
// (the front-end's --adapters lines, the reader's "identity" member) and never change.
#pragma once

#include <cstddef>
#include <string>

enum AddressNote : unsigned {
  kNoteLocallyAdministered = 1u << 0,  // bit 0x02 of the first byte: random or set by software
  kNoteVirtualMachine = 1u << 1,       // a prefix hypervisors give their guests' adapters
  kNoteMulticast = 1u << 2,            // bit 0x01 of the first byte: no adapter should have it
};

constexpr std::size_t kAddressNoteCount = 3;
// The notes in the order they are listed, so every list of words comes out the same way.
constexpr AddressNote kAddressNotes[kAddressNoteCount] = {kNoteLocallyAdministered,
                                                          kNoteVirtualMachine, kNoteMulticast};

// The notes of address[0..5], as a set of AddressNote bits; 0 for none.
unsigned AddressNotesOf(const unsigned char* address);

// The same from an address text as the document and the reports write it ("XX-XX-..."; either
// case). False, *notes untouched, when text (zero-terminated, or null) is not such a text.
bool AddressNotesOfText(const char* text, unsigned* notes);

// "locally administered", "virtual machine" or "multicast"; "" for anything else.
const char* AddressNoteWord(AddressNote note);

// The words of notes in the order of kAddressNotes, joined by ", "; "" for none.
std::string AddressNoteWords(unsigned notes);
