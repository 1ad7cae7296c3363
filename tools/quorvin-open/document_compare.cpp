/*
 * Lines up the members of two opened documents by name and records each pair as one-line JSON
 * texts with a same flag. Where deviceInfo parsed as an object, its inner members are spliced into
 * the list in its place. CompareDocuments builds both flat lists, walks the old names and then the
 * names only the new document has, and judges the device by the address and fingerprint members.
 * FormatComparison turns one record into a printable line.
 */
#include "tools/quorvin-open/document_compare.h"

#include <utility>

#include "activation/document.h"
#include "tools/quorvin-open/json_line.h"

namespace {

using MemberList = std::vector<std::pair<std::string, Json::Value>>;

// The outer members with "deviceInfo" replaced by its members where its text holds an
// object; a "deviceInfo" that does not stays as it is.
MemberList ListMembers(const OpenedDocument& opened) {
  MemberList members;
  const Json::Value& info = opened.deviceInfoObject;
  for (const std::string& name : opened.root.getMemberNames()) {
    const Json::Value& value = opened.root[name];
    // A deviceInfo whose text was not an object stays in the list as its outer value.
    if (name == kOuterMemberNames[kOuterDeviceInfo] && info.isObject()) {
      for (const std::string& innerName : info.getMemberNames()) {
        members.emplace_back(innerName, info[innerName]);
      }
    } else {
      members.emplace_back(name, value);
    }
  }
  return members;
}

// Linear search where the first match wins, so an inner member sharing an outer name resolves to
// the earlier entry.
const Json::Value* FindMember(const MemberList& members, const std::string& name) {
  for (const auto& member : members) {
    if (member.first == name) return &member.second;
  }
  return nullptr;
}

bool IsSame(const Json::Value* oldValue, const Json::Value* newValue) {
  // Two missing values count as the same; one missing counts as changed.
  if (oldValue == nullptr || newValue == nullptr) return oldValue == newValue;
  return *oldValue == *newValue;
}

// Quoted as the values are, so that no byte from 0x7F up and no control byte reaches the
// terminal raw.
std::string ShowName(const std::string& name) {
  for (const char c : name) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte <= ' ' || byte == '"' || byte >= 0x7F) return QuoteJsonLineText(name);
  }
  // An empty name is quoted too, so the line keeps its four fields.
  return name.empty() ? QuoteJsonLineText(name) : name;
}

std::string Show(const Json::Value* value) {
  return value == nullptr ? "(missing)" : PrintJsonLine(*value);
}

}  // namespace

bool CompareDocuments(const OpenedDocument& oldDocument, const OpenedDocument& newDocument,
                      std::vector<MemberComparison>* members) {
  const MemberList oldMembers = ListMembers(oldDocument);
  const MemberList newMembers = ListMembers(newDocument);
  std::vector<std::string> names;
  for (const auto& member : oldMembers) names.push_back(member.first);
  for (const auto& member : newMembers) {
    if (FindMember(oldMembers, member.first) == nullptr) names.push_back(member.first);
  }
  for (const std::string& name : names) {
    const Json::Value* oldValue = FindMember(oldMembers, name);
    const Json::Value* newValue = FindMember(newMembers, name);
    members->push_back({name, Show(oldValue), Show(newValue), IsSame(oldValue, newValue)});
  }
  const char* const address = kInnerMemberNames[kInnerMacAddress];
  const char* const fingerprint = kOuterMemberNames[kOuterDeviceFingerPrint];
  // A member missing from both documents counts as the same here.
  return IsSame(FindMember(oldMembers, address), FindMember(newMembers, address)) &&
         IsSame(FindMember(oldMembers, fingerprint), FindMember(newMembers, fingerprint));
}

std::string FormatComparison(const MemberComparison& member) {
  return ShowName(member.name) + (member.same ? " same " : " changed ") + member.oldValue + " " +
         member.newValue;
}
