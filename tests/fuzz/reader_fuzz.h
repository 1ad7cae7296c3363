#pragma once
// What both reader targets share: the development key pair, loaded once per process, and
// the checks every opened document must pass whatever its content.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reader/document/document_check.h"
#include "reader/document/document_compare.h"
#include "reader/document/identity_notes.h"
#include "reader/many_files.h"
#include "reader/opener.h"
#include "tests/support/opener_support.h"

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// Every byte of a line the reader prints for programs and people is printable ASCII.
inline void CheckPrintable(const std::string& line) {
  for (const char c : line) Check(c >= 0x20 && c <= 0x7E);
}

// text's bytes taken as Latin-1 and written as UTF-8: what a JSON parser gives back for a
// string of a --json line, whose bytes from 0x7F up are \u007F to \u00FF.
inline std::string Latin1AsUtf8(const std::string& text) {
  std::string utf8;
  for (const char c : text) {
    const unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      utf8 += c;
    } else {
      utf8 += static_cast<char>(0xC0 | byte >> 6);
      utf8 += static_cast<char>(0x80 | (byte & 0x3F));
    }
  }
  return utf8;
}

// value with every string and member name as Latin1AsUtf8 gives it.
inline Json::Value AsDecodedFromLine(const Json::Value& value) {
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    return Json::Value(Latin1AsUtf8(std::string(begin, end)));
  }
  if (value.isObject()) {
    Json::Value decoded(Json::objectValue);
    for (const std::string& name : value.getMemberNames()) {
      decoded[Latin1AsUtf8(name)] = AsDecodedFromLine(value[name]);
    }
    return decoded;
  }
  if (value.isArray()) {
    Json::Value decoded(Json::arrayValue);
    for (const Json::Value& item : value) decoded.append(AsDecodedFromLine(item));
    return decoded;
  }
  return value;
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
    Check(!finding.empty());
    CheckPrintable(finding);
  }

  std::vector<MemberComparison> members;
  // A document is its own machine, whatever it holds.
  const ComparisonVerdict verdict = CompareDocuments(opened, opened, &members);
  Check(verdict.verdict == CompareVerdict::kSameMachine);
  for (const MemberComparison& member : members) {
    Check(member.same && member.oldValue == member.newValue);
    CheckPrintable(FormatComparison(member));
  }
  CheckPrintable(FormatComparisonJson(verdict, members));
  for (const std::string& note : IdentityNoteLines(opened)) CheckPrintable(note);

  const std::string line = FormatFileLine(
      "f", passed ? OpenStatus::kOpened : OpenStatus::kCheckFailed, &opened, &findings);
  CheckPrintable(line);
  Json::Value parsedLine;
  Check(ParseJsonObject(line.data(), line.data() + line.size(), &parsedLine));
  const Json::Value& parsed = parsedLine;  // const: operator[] must not add members
  // Every line has the same members; "deviceInfo" is the object its text holds, or null.
  for (const char* member : {"file", "status", "error", "findings", "document", "key", "identity",
                             "sameDeviceAs", "sameDeviceCount", "fileEncoding"}) {
    Check(parsed.isMember(member));
  }
  Json::Value shown = opened.root;
  Json::Value info;
  if (opened.hasDeviceInfo &&
      ParseJsonObject(opened.deviceInfo.data(), opened.deviceInfo.data() + opened.deviceInfo.size(),
                      &info)) {
    Check(opened.deviceInfoObject == info);
  }
  shown["deviceInfo"] = info;
  Check(parsed["document"] == AsDecodedFromLine(shown));
  Check(parsed["findings"].size() == findings.size());
}
