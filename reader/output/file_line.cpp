#include "reader/output/file_line.h"

#include <algorithm>

#include "activation/document.h"
#include "reader/document/identity_notes.h"
#include "reader/output/json_line.h"

std::string FormatFileLineHead(const std::string& path, OpenStatus status,
                               const OpenedDocument* document,
                               const std::vector<std::string>* findings, const std::string& cause,
                               const std::string* key) {
  std::string line = "{\"file\":" + QuoteJsonLineText(path) +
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
    Json::Value shown = document->root;
    shown[kOuterMemberNames[kOuterDeviceInfo]] = document->deviceInfoObject;
    line += PrintJsonLine(shown);
  }
  line += ",\"key\":";
  line += key == nullptr ? "null" : QuoteJsonLineText(*key);
  line += ",\"identity\":";
  line += document == nullptr ? "null" : PrintJsonLine(IdentityOf(*document));
  return line;
}

void FinishFileLine(bool opened, const std::vector<std::string>& quotedOthers,
                    std::size_t othersCount, std::string* line) {
  if (!opened) {
    *line += ",\"sameDeviceAs\":null,\"sameDeviceCount\":null}";
    return;
  }
  *line += ",\"sameDeviceAs\":[";
  const std::size_t shown = std::min(quotedOthers.size(), kSameDeviceShown);
  for (std::size_t i = 0; i < shown; ++i) {
    if (i != 0) *line += ',';
    *line += quotedOthers[i];
  }
  *line += "],\"sameDeviceCount\":" + std::to_string(othersCount) + "}";
}

std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document, const std::vector<std::string>* findings,
                           const std::string& cause, const std::string* key,
                           const std::vector<std::string>* sameDeviceAs) {
  std::string line = FormatFileLineHead(path, status, document, findings, cause, key);
  std::vector<std::string> quoted;
  if (sameDeviceAs != nullptr) {
    for (const std::string& other : *sameDeviceAs) quoted.push_back(QuoteJsonLineText(other));
  }
  FinishFileLine(document != nullptr, quoted, quoted.size(), &line);
  return line;
}
