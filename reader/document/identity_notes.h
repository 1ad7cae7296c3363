#pragma once
// The address notes (device/address_notes.h) of an opened document's two addresses, read
// from the members of its "deviceInfo" object only: an outer member of the same name is no
// address of the machine.

#include <json/value.h>

#include <string>
#include <vector>

#include "reader/opener.h"

// {"deviceAddress": [WORDS], "firstAddress": [WORDS]}: each the note words of "macAddress"
// and "firstMacAddress", [] for none, null where the member is not an address text.
Json::Value IdentityOf(const OpenedDocument& opened);

// One line per noted address, without "quorvin-open: " or a line ending:
// "device address (macAddress) 00-15-5D-01-02-03: virtual machine".
std::vector<std::string> IdentityNoteLines(const OpenedDocument& opened);
