#pragma once
// Whether an opened document is one this program writes: its members, their fixed values,
// the address checks, the fingerprints, and its bytes exactly as BuildActivationDocument
// prints its values.

#include <string>
#include <vector>

#include "reader/opener.h"

// Appends one line per finding to findings ("MEMBER: what is wrong", no line ending) and
// gives true when there is none.
bool CheckActivationDocument(const OpenedDocument& opened, std::vector<std::string>* findings);

// The finding --check gives a file that the strict reading refuses (kForeignJson), from its
// fault: "deviceInfo: line 2, ..." for one in the text of "deviceInfo", else "document: ...".
std::string ForeignJsonFinding(const std::string& fault);
