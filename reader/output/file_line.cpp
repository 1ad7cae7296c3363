/*
 * Builds one file's --json line in two steps over one string: FormatFileLineHead writes every
 * member through "fileEncoding", and FinishFileLine cuts that last member off, adds the two
 * same-device members and puts it back before the closing brace. FormatFileLine does both at once.
 * The quoted path and the named encoding both rest on IsUtf8Text(path), so they always agree.
 */
#include "reader/output/file_line.h"

#include <algorithm>

#include "activation/document.h"
#include "reader/document/identity_notes.h"
#include "reader/output/json_line.h"

namespace {

// The last member: how the "file" text gives the path's bytes back. The head ends with it,
// and FinishFileLine puts the run's members before it.
constexpr char kUtf8Path[] = ",\"fileEncoding\":\"utf-8\"";
constexpr char kLatin1Path[] = ",\"fileEncoding\":\"latin-1\"";

// A text shorter than end never matches, so the subtraction that follows cannot wrap.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

std::string QuoteFilePath(const std::string& path) { return QuoteJsonLinePath(path); }

std::string FormatFileLineHead(const std::string& path, OpenStatus status,
                               const OpenedDocument* document,
                               const std::vector<std::string>* findings, const std::string& cause,
                               const std::string* key) {
  // status is written as its integer value; "error" is null only for kOpened.
  std::string line = "{\"file\":" + QuoteFilePath(path) +
                     ",\"status\":" + std::to_string(static_cast<int>(status)) + ",\"error\":";
  line +=
      status == OpenStatus::kOpened ? "null" : QuoteJsonLineText(DescribeOpenFault(status, cause));
  line += ",\"findings\":";
  if (findings == nullptr) {
    line += "null";
  } else {
    line += '[';
    for (std::size_t i = 0; i < findings->size(); ++i) {
      if (i != 0) line += ',';
      line += QuoteJsonLineText((*findings)[i]);
    }
    line += ']';
  }
  line += ",\"document\":";
  if (document == nullptr) {
    line += "null";
  } else {
    // A copy with "deviceInfo" replaced by the object parsed from it, so the line nests that
    // object instead of quoting its text again; with no deviceInfo, operator[] adds the member as
    // null.
    Json::Value shown = document->root;
    shown[kOuterMemberNames[kOuterDeviceInfo]] = document->deviceInfoObject;
    line += PrintJsonLine(shown);
  }
  line += ",\"key\":";
  line += key == nullptr ? "null" : QuoteJsonLineText(*key);
  line += ",\"identity\":";
  line += document == nullptr ? "null" : PrintJsonLine(IdentityOf(*document));
  line += IsUtf8Text(path) ? kUtf8Path : kLatin1Path;
  return line;
}

void FinishFileLine(bool opened, const std::vector<std::string>& quotedOthers,
                    std::size_t othersCount, std::string* line) {
  std::string encoding;
  // The head ends with one of the two members: it is cut off here and kept in encoding to go back
  // last.
  for (const char* member : {kUtf8Path, kLatin1Path}) {
    if (!EndsWith(*line, member)) continue;
    encoding = member;
    line->resize(line->size() - encoding.size());
  }
  if (!opened) {
    *line += ",\"sameDeviceAs\":null,\"sameDeviceCount\":null" + encoding + "}";
    return;
  }
  *line += ",\"sameDeviceAs\":[";
  // Example: 20 others give 8 quoted paths and "sameDeviceCount":20.
  const std::size_t shown = std::min(quotedOthers.size(), kSameDeviceShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i != 0) *line += ',';
    *line += quotedOthers[i];
  }
  *line += "],\"sameDeviceCount\":" + std::to_string(othersCount) + encoding + "}";
}

std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document, const std::vector<std::string>* findings,
                           const std::string& cause, const std::string* key,
                           const std::vector<std::string>* sameDeviceAs) {
  std::string line = FormatFileLineHead(path, status, document, findings, cause, key);
  std::vector<std::string> quoted;
  if (sameDeviceAs != nullptr) {
    for (const std::string& other : *sameDeviceAs) quoted.push_back(QuoteFilePath(other));
  }
  // Every given path is counted, so only the shown list stops at kSameDeviceShown.
  FinishFileLine(document != nullptr, quoted, quoted.size(), &line);
  return line;
}
