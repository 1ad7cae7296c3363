#pragma once
// Two opened documents side by side, member by member: the outer members and, in the place
// of "deviceInfo", the members of the object its text holds.

#include <string>
#include <vector>

#include "tools/quorvin-open/opener.h"

// Appends one line per member to lines, in the old document's order and then the new one's
// names it lacks: "NAME same OLD NEW" or "NAME changed OLD NEW", each value as one-line JSON
// and "(missing)" where a document lacks the member. Gives true when "macAddress" and
// "deviceFingerPrint" are the same in both.
bool CompareDocuments(const OpenedDocument& oldDocument, const OpenedDocument& newDocument,
                      std::vector<std::string>* lines);
