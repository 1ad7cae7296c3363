/*
 * Compares two opened documents member by member and judges whether they describe one machine.
 * CompareDocuments flattens each document through ListMembers into outer members and "deviceInfo"
 * members, keyed by name and side. It pairs the two lists by key and keeps each pair's one-line
 * text and raw JSON. Judge then reaches the verdict on its own from the fixed member name tables,
 * not from the flattened lists, so a member outside those tables shows in the listing but never
 * moves the verdict. The verdict maps to words for scripts and to an exit status, and the
 * formatters print it either as text lines or as one JSON line.
 */
#include "reader/document/document_compare.h"

#include <utility>

#include "activation/document.h"
#include "reader/output/json_line.h"

namespace {

// A member's name and whether it is one of the "deviceInfo" object's: an outer member may
// have an inner one's name, and is still another member.
struct MemberKey {
  std::string name;
  bool inner = false;
  bool operator==(const MemberKey& other) const {
    return name == other.name && inner == other.inner;
  }
};
using MemberList = std::vector<std::pair<MemberKey, Json::Value>>;

// The outer members with "deviceInfo" replaced by its members where its text holds an
// object; a "deviceInfo" that does not stays as it is.
MemberList ListMembers(const OpenedDocument& opened) {
  MemberList members;
  const Json::Value& info = opened.deviceInfoObject;
  for (const std::string& name : opened.root.getMemberNames()) {
    const Json::Value& value = opened.root[name];
    // Where the text parsed to an object, its members take its place and the "deviceInfo" string
    // itself is not listed, so two printings of one object show no change. If only one side holds
    // an object, its inner members and the other side's raw string each appear as missing on the
    // opposite side.
    if (name == kOuterMemberNames[kOuterDeviceInfo] && info.isObject()) {
      for (const std::string& innerName : info.getMemberNames()) {
        members.push_back({{innerName, true}, info[innerName]});
      }
    } else {
      members.push_back({{name, false}, value});
    }
  }
  return members;
}

// Linear search giving the first match; a JSON object holds each name once, so a name and side
// pair occurs at most once in a list.
const Json::Value* FindMember(const MemberList& members, const MemberKey& key) {
  for (const auto& member : members) {
    if (member.first == key) return &member.second;
  }
  return nullptr;
}

// Missing on both sides counts as the same; missing on one side only counts as changed.
bool IsSame(const Json::Value* oldValue, const Json::Value* newValue) {
  if (oldValue == nullptr || newValue == nullptr) return oldValue == newValue;
  return *oldValue == *newValue;
}

// Quoted as the values are, so that no byte from 0x7F up and no control byte reaches the
// terminal raw.
std::string ShowName(const std::string& name) {
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    // A blank in a name would split the text line in the wrong place, so such a name is printed
    // quoted, with its escapes.
    if (byte <= ' ' || byte == '"' || byte >= 0x7F) return QuoteJsonLineText(name);
  }
  // An empty name would leave the line beginning with a blank; quoted, it shows as "".
  return name.empty() ? QuoteJsonLineText(name) : name;
}

std::string Show(const Json::Value* value) {
  return value == nullptr ? "(missing)" : PrintJsonLine(*value);
}

// A member as the verdict reads it: outer ones from the document, inner ones from the
// object of its "deviceInfo" text only, so that an outer member of an inner name (a
// "macAddress" beside "deviceInfo") counts for nothing. Null when missing.
const Json::Value& Outer(const OpenedDocument& opened, int member) {
  return opened.root[kOuterMemberNames[member]];
}
const Json::Value& Inner(const OpenedDocument& opened, int member) {
  static const Json::Value missing;
  const Json::Value& info = opened.deviceInfoObject;
  return info.isObject() ? info[kInnerMemberNames[member]] : missing;
}

bool BothEqualStrings(const Json::Value& oldValue, const Json::Value& newValue) {
  return oldValue.isString() && newValue.isString() && oldValue == newValue;
}

bool IsEmptyText(const Json::Value& value) { return value.isString() && value.asString().empty(); }

ComparisonVerdict Judge(const OpenedDocument& oldDocument, const OpenedDocument& newDocument) {
  bool allEqual = true;
  for (int member = 0; member < static_cast<int>(kDocumentMemberCount); ++member) {
    // Where neither text holds an object, the texts themselves are what can differ.
    const bool objects =
        oldDocument.deviceInfoObject.isObject() || newDocument.deviceInfoObject.isObject();
    // When either side's text holds an object, the inner members on the next line are compared
    // instead of the raw texts. When neither does, Inner gives null for both and only the raw
    // texts can differ.
    if (member != kOuterDeviceInfo || !objects) {
      allEqual &= Outer(oldDocument, member) == Outer(newDocument, member);
    }
    allEqual &= Inner(oldDocument, member) == Inner(newDocument, member);
  }
  const auto same = [&](int member) {
    return BothEqualStrings(Inner(oldDocument, member), Inner(newDocument, member));
  };
  ComparisonVerdict result;
  // The tests run in order: a pair equal in every member is kSameMachine, even though it would
  // also meet the tests below.
  if (allEqual) {
    result.verdict = CompareVerdict::kSameMachine;
  } else if (same(kInnerMacAddress) && Inner(oldDocument, kInnerFirstMacAddress) ==
                                           Inner(newDocument, kInnerFirstMacAddress)) {
    // The device addresses are equal strings, while the first addresses are compared as raw
    // values, so both missing also counts as equal.
    result.verdict = CompareVerdict::kFactsChanged;
  } else if (same(kInnerMacAddress)) {
    result.verdict = CompareVerdict::kFirstAddressChanged;
  } else if (same(kInnerDiskInfo) && !IsEmptyText(Inner(oldDocument, kInnerDiskInfo)) &&
             same(kInnerCpuModel)) {
    // Only the old disk text is tested for emptiness, because same() already demands two equal
    // strings, so the new one is then non-empty too.
    result.verdict = CompareVerdict::kDeviceAddressChanged;
  } else {
    result.verdict = CompareVerdict::kOtherMachine;
    // True only when both disk texts are present and empty. A missing or non-string disk member
    // leaves it false.
    result.addressesAlone = IsEmptyText(Inner(oldDocument, kInnerDiskInfo)) &&
                            IsEmptyText(Inner(newDocument, kInnerDiskInfo));
  }
  return result;
}

}  // namespace

ComparisonVerdict CompareDocuments(const OpenedDocument& oldDocument,
                                   const OpenedDocument& newDocument,
                                   std::vector<MemberComparison>* members) {
  const MemberList oldMembers = ListMembers(oldDocument);
  const MemberList newMembers = ListMembers(newDocument);
  std::vector<MemberKey> keys;
  for (const auto& member : oldMembers) keys.push_back(member.first);
  for (const auto& member : newMembers) {
    if (FindMember(oldMembers, member.first) == nullptr) keys.push_back(member.first);
  }
  for (const MemberKey& key : keys) {
    const Json::Value* oldValue = FindMember(oldMembers, key);
    const Json::Value* newValue = FindMember(newMembers, key);
    // A missing side gets a null Json::Value, which the JSON form prints as null, while the text
    // form shows "(missing)" from Show.
    members->push_back({key.name, key.inner, Show(oldValue), Show(newValue),
                        oldValue != nullptr ? *oldValue : Json::Value(),
                        newValue != nullptr ? *newValue : Json::Value(),
                        IsSame(oldValue, newValue)});
  }
  return Judge(oldDocument, newDocument);
}

const char* VerdictWords(CompareVerdict verdict) {
  switch (verdict) {
    case CompareVerdict::kSameMachine:
      return "same machine";
    case CompareVerdict::kFactsChanged:
      return "facts changed";
    case CompareVerdict::kFirstAddressChanged:
      return "first address changed";
    case CompareVerdict::kDeviceAddressChanged:
      return "device address changed";
    case CompareVerdict::kOtherMachine:
      break;
  }
  return "other machine";
}

OpenStatus StatusOfVerdict(CompareVerdict verdict) {
  switch (verdict) {
    case CompareVerdict::kSameMachine:
    case CompareVerdict::kFactsChanged:
      // Both verdicts keep the device address equal, so they share one exit code; only the verdict
      // words tell them apart.
      return OpenStatus::kOpened;
    case CompareVerdict::kFirstAddressChanged:
      return OpenStatus::kFirstAddressChanged;
    case CompareVerdict::kDeviceAddressChanged:
      return OpenStatus::kDeviceAddressChanged;
    case CompareVerdict::kOtherMachine:
      break;
  }
  return OpenStatus::kDevicesDiffer;
}

std::string FormatVerdictLine(const ComparisonVerdict& verdict) {
  std::string line = std::string("verdict: ") + VerdictWords(verdict.verdict);
  if (verdict.addressesAlone) {
    line += " (no disk serials in either file: the verdict rests on the addresses alone)";
  }
  return line;
}

std::string FormatComparison(const MemberComparison& member) {
  return ShowName(member.name) + (member.same ? " same " : " changed ") + member.oldValue + " " +
         member.newValue;
}

std::string FormatComparisonJson(const ComparisonVerdict& verdict,
                                 const std::vector<MemberComparison>& members) {
  // Printed by hand in this order; a Json::Value object would sort the names.
  std::string line = "{\"verdict\":" + QuoteJsonLineText(VerdictWords(verdict.verdict)) +
                     ",\"addressesAlone\":" + (verdict.addressesAlone ? "true" : "false") +
                     ",\"members\":[";
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberComparison& member = members[i];
    // A comma goes only between elements, so an empty list prints as "members":[].
    if (i != 0) line += ',';
    line += "{\"name\":" + QuoteJsonLineText(member.name) +
            ",\"inner\":" + (member.inner ? "true" : "false") +
            ",\"same\":" + (member.same ? "true" : "false") +
            ",\"old\":" + PrintJsonLine(member.oldJson) +
            ",\"new\":" + PrintJsonLine(member.newJson) + '}';
  }
  return line + "]}";
}
