#pragma once
// Opens many sealed files with one key on several threads, one JSON line per file in the
// order given. Every line has the same seven members, null where they do not apply:
// "file", "status" (what the single-file command would exit with), "error" (its
// description, null for 0), "findings" (with --check, once the file opened: the check's
// lines, [] when it passed) and "document" (once the file opened: the outer members as
// opened, except that "deviceInfo" is always there, the object its text holds or null);
// then "identity" (the address notes, identity_notes.h) and "sameDeviceAs" (the other
// files of the run with this one's "deviceFingerPrint"), both null when it did not open.

#include <functional>
#include <string>
#include <vector>

#include "tools/quorvin-open/opener.h"

// The line for one file, without a line ending. document is null when it did not open,
// findings null when no check ran; sameDeviceAs, the other paths of the run with this
// file's fingerprint, is printed only with a document ([] when null).
std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document,
                           const std::vector<std::string>* findings,
                           const std::vector<std::string>* sameDeviceAs = nullptr);

// Opens every path with key on jobs threads (at least one, never more than the paths) and
// hands writeLine each file's line in the order of paths, as soon as it and those before it
// are done; with check, each opened document is checked as --check does. Gives kOpened when
// every file opened (and passed), kSomeNotOpened when any did not, kKeyUnreadable when no
// block opener could be made (nothing written) and kOutputFailed when writeLine gave false.
OpenStatus OpenManyFiles(const std::vector<std::string>& paths, const CPrivateKey& key, bool check,
                         unsigned jobs, const std::function<bool(const std::string&)>& writeLine);
