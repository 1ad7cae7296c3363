#pragma once
// The --json line of one file, built here alone: ten members in a fixed order, null where
// they do not apply (many_files.h says what each holds). The workers build its head, all
// but "sameDeviceAs" and "sameDeviceCount"; once every file of the run is read,
// FinishFileLine adds what the run knows of the files with the same fingerprint, before the
// last member, "fileEncoding".

#include <cstddef>
#include <string>
#include <vector>

#include "reader/opener.h"

// "sameDeviceAs" names at most this many of the others; "sameDeviceCount" counts them all,
// so that a line stays short however many copies of one file a run holds.
constexpr std::size_t kSameDeviceShown = 8;

// A path as "file" and "sameDeviceAs" quote it (QuoteJsonLinePath); "fileEncoding" is
// "utf-8" when the path is valid UTF-8, else "latin-1": the name's bytes are the decoded
// text encoded so.
std::string QuoteFilePath(const std::string& path);

// The line for one file, without a line ending. document is null when it did not open,
// findings null when no check ran, key null when no key opened it (or its first block);
// cause is what the error is added (see DescribeOpenFault); sameDeviceAs, the other paths of
// the run with this file's fingerprint (the first kSameDeviceShown are shown, all counted),
// is printed only with a document ([] when null).
std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document, const std::vector<std::string>* findings,
                           const std::string& cause = std::string(),
                           const std::string* key = nullptr,
                           const std::vector<std::string>* sameDeviceAs = nullptr);

// The same line without "sameDeviceAs", "sameDeviceCount" and its closing brace: it begins
// {"file": and the quoted path, and ends with the "fileEncoding" member.
std::string FormatFileLineHead(const std::string& path, OpenStatus status,
                               const OpenedDocument* document,
                               const std::vector<std::string>* findings,
                               const std::string& cause = std::string(),
                               const std::string* key = nullptr);

// Puts ,"sameDeviceAs":[...],"sameDeviceCount":N before the head's "fileEncoding" and
// closes the line: both null when the file did not open, else the first kSameDeviceShown of
// quotedOthers (the others' "file" texts, each quoted as QuoteFilePath does) and
// othersCount.
void FinishFileLine(bool opened, const std::vector<std::string>& quotedOthers,
                    std::size_t othersCount, std::string* line);
