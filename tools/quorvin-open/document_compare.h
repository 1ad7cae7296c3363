#pragma once
// Two opened documents side by side, member by member: the outer members and, in the place
// of "deviceInfo", the members of the object its text holds.

#include <string>
#include <vector>

#include "tools/quorvin-open/opener.h"

struct MemberComparison {
  std::string name;
  std::string oldValue;  // one-line JSON, or "(missing)" where the document lacks the member
  std::string newValue;
  bool same = false;
};

// Appends one comparison per member to members, in the old document's order and then the
// new one's names it lacks. Gives true when "macAddress" and "deviceFingerPrint" are the
// same in both.
bool CompareDocuments(const OpenedDocument& oldDocument, const OpenedDocument& newDocument,
                      std::vector<MemberComparison>* members);

// "NAME same OLD NEW" or "NAME changed OLD NEW", without a line ending; a name that holds
// blanks, control bytes, quotes or bytes from 0x7F up is quoted so that the line splits
// where it should. Names and values are quoted as --json quotes them: the line is
// printable ASCII, whatever the documents hold.
std::string FormatComparison(const MemberComparison& member);
