#pragma once
// Two opened documents side by side, member by member: the outer members and, in the place
// of "deviceInfo", the members of the object its text holds; and the verdict on whether they
// describe one machine.

#include <json/value.h>

#include <string>
#include <vector>

#include "reader/opener.h"

struct MemberComparison {
  std::string name;
  bool inner = false;    // a member of the "deviceInfo" object, not an outer one
  std::string oldValue;  // one-line JSON, or "(missing)" where the document lacks the member
  std::string newValue;
  Json::Value oldJson;  // the values themselves, null where the document lacks the member
  Json::Value newJson;
  bool same = false;
};

// What two files of one name say about the machines behind them, from the members this
// program writes alone; the addresses, disks and processor are read from "deviceInfo" only.
enum class CompareVerdict {
  kSameMachine,           // every member equal
  kFactsChanged,          // both addresses equal, another member differs
  kFirstAddressChanged,   // the device address equal, the first address not
  kDeviceAddressChanged,  // another device address; equal, non-empty disk serials and processor
  kOtherMachine,          // anything else
};

struct ComparisonVerdict {
  CompareVerdict verdict = CompareVerdict::kOtherMachine;
  // kOtherMachine with no disk serials in either file: only the addresses told it.
  bool addressesAlone = false;
};

// Appends one comparison per member to members, in the old document's order and then the
// new one's names it lacks, and gives the verdict.
ComparisonVerdict CompareDocuments(const OpenedDocument& oldDocument,
                                   const OpenedDocument& newDocument,
                                   std::vector<MemberComparison>* members);

// "same machine", "facts changed", "first address changed", "device address changed" or
// "other machine": the words scripts read.
const char* VerdictWords(CompareVerdict verdict);

// The exit code of each verdict: kOpened for the first two, then kFirstAddressChanged,
// kDeviceAddressChanged and kDevicesDiffer.
OpenStatus StatusOfVerdict(CompareVerdict verdict);

// The first line of --compare: "verdict: WORDS", and for addressesAlone a clause saying so.
std::string FormatVerdictLine(const ComparisonVerdict& verdict);

// "NAME same OLD NEW" or "NAME changed OLD NEW", without a line ending; a name that holds
// blanks, control bytes, quotes or bytes from 0x7F up is quoted so that the line splits
// where it should. Names and values are quoted as --json quotes them: the line is
// printable ASCII, whatever the documents hold.
std::string FormatComparison(const MemberComparison& member);

// --compare --json: {"verdict":WORDS,"addressesAlone":BOOL,"members":[{"name":NAME,
// "inner":BOOL,"same":BOOL,"old":VALUE,"new":VALUE}...]} on one line, without a line
// ending; VALUE null where the file lacks the member.
std::string FormatComparisonJson(const ComparisonVerdict& verdict,
                                 const std::vector<MemberComparison>& members);
