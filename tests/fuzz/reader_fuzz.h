#pragma once
// What both reader targets share: the development key pair, loaded once per process, and
// the checks every opened document must pass whatever its content.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/quorvin-open/document_check.h"
#include "tools/quorvin-open/document_compare.h"
#include "tools/quorvin-open/many_files.h"
#include "tools/quorvin-open/opener.h"

inline void Check(bool condition) {
  if (!condition) std::abort();
}

inline std::string ReadFuzzFile(const char* path) {
  std::string content;
  Check(ReadWholeFile(path, &content));
  return content;
}

// The opener of the development private key (a test fixture, fine in a fuzz target).
inline CBlockOpener& DevelopmentOpener() {
  static const std::unique_ptr<CPrivateKey> key = [] {
    std::unique_ptr<CPrivateKey> loaded;
    Check(LoadPrivateKey(ReadFuzzFile(QUORVIN_FIXTURES_DIR "/keys/dev-builtin-sealing-private.pem"),
                         &loaded) == OpenStatus::kOpened);
    return loaded;
  }();
  static const std::unique_ptr<CBlockOpener> opener = key->NewBlockOpener();
  Check(opener != nullptr);
  return *opener;
}

// Checking, comparing with itself and the --json line of an opened document: the findings
// agree with the verdict, a document compares the same to itself in every member, and its
// line is one line of JSON that parses back to the document's members.
inline void CheckOpenedDocument(const OpenedDocument& opened) {
  std::vector<std::string> findings;
  const bool passed = CheckActivationDocument(opened, &findings);
  Check(passed == findings.empty());
  for (const std::string& finding : findings) {
    Check(!finding.empty() && finding.find('\n') == std::string::npos);
  }

  std::vector<MemberComparison> members;
  // A document is its own machine, whatever it holds.
  Check(CompareDocuments(opened, opened, &members).verdict == CompareVerdict::kSameMachine);
  for (const MemberComparison& member : members) {
    Check(member.same && member.oldValue == member.newValue);
    Check(FormatComparison(member).find('\n') == std::string::npos);
  }

  const std::string line = FormatFileLine(
      "f", passed ? OpenStatus::kOpened : OpenStatus::kCheckFailed, &opened, &findings);
  Check(line.find('\n') == std::string::npos);
  Json::Value parsedLine;
  Check(ParseJsonObject(line.data(), line.data() + line.size(), &parsedLine));
  const Json::Value& parsed = parsedLine;  // const: operator[] must not add members
  // Every line has the same members; "deviceInfo" is the object its text holds, or null.
  for (const char* member : {"file", "status", "error", "findings", "document"}) {
    Check(parsed.isMember(member));
  }
  Json::Value shown = opened.root;
  Json::Value info;
  if (opened.hasDeviceInfo && ParseJsonObject(opened.deviceInfo.data(),
                                              opened.deviceInfo.data() + opened.deviceInfo.size(),
                                              &info)) {
    Check(opened.deviceInfoObject == info);
  }
  shown["deviceInfo"] = info;
  Check(parsed["document"] == shown);
  Check(parsed["findings"].size() == findings.size());
}
