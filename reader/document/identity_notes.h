#pragma once
// The address notes (device/address_notes.h) of an opened document's two addresses, and
// the note of a processor text that is the x64 emulator's on ARM (device/
// emulated_processor.h), read from the members of its "deviceInfo" object only: an outer
// member of the same name is no fact of the machine.

#include <json/value.h>

#include <string>
#include <vector>

#include "reader/opener.h"

// {"deviceAddress": [WORDS], "firstAddress": [WORDS], "processor": [WORDS]}: the note
// words of "macAddress" and "firstMacAddress", [] for none, null where the member is not an
// address text; and of "cpuModel", ["x64 emulation on ARM"] or [], null where it is no string.
Json::Value IdentityOf(const OpenedDocument& opened);

// One line per noted address, then one for a noted processor, without "quorvin-open: " or
// a line ending: "device address (macAddress) 00-15-5D-01-02-03: virtual machine",
// "processor (cpuModel) "Virtual CPU @ 3.41GHz": x64 emulation on ARM: the processor text is
// the emulator's, ...".
std::vector<std::string> IdentityNoteLines(const OpenedDocument& opened);
