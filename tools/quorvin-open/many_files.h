#pragma once
// Opens many sealed files with one or more keys on several threads, one JSON line per file
// in the order given. Every line has the same six members, null where they do not apply:
// "file", "status" (what the single-file command would exit with), "error" (its
// description and cause, null for 0), "findings" (with --check, once the file opened: the
// check's lines, [] when it passed), "document" (once the file opened: the outer members
// as opened, except that "deviceInfo" is always there, the object its text holds or null)
// and "key" (the fingerprint of the key that opened it, or its first block for a damaged
// file).
// The files are read as the run goes and their lines written in order from a window of a
// few per thread, so memory stays the same whatever the number of files. The writer sees
// every file's result in order: what has to be kept for the whole run (a small summary per
// file) belongs there.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/quorvin-open/opener.h"

// One input as the run takes it.
struct InputFile {
  std::string path;  // as given, or a folder's path as given joined with a name in it
  // Anything but kOpened: failed already (a folder that cannot be listed), with its cause.
  OpenStatus status = OpenStatus::kOpened;
  std::string cause;
};

// The inputs of a run, in order: each of files ("-" is standard input; a folder gives the
// regular files in it, not those in its folders nor hidden ones, sorted by name byte for
// byte), then the paths in list, one a line (a carriage return before the line feed and
// empty lines are passed over), read as they are needed. list may be null; it stays open.
class CInputFiles {
 public:
  CInputFiles(std::vector<std::string> files, std::FILE* list);
  // The next input; false when there is none left.
  bool Next(InputFile* input);

 private:
  std::vector<std::string> m_files;
  std::size_t m_nextFile = 0;
  std::vector<std::string> m_folderPaths;  // the folder being given out, sorted
  std::size_t m_nextInFolder = 0;
  std::FILE* m_list;
};

// What the workers hand the writer for one file.
struct FileResult {
  std::string line;     // without a line ending
  bool passed = false;  // opened, and passed the check when there was one
};

// The line for one file, without a line ending. document is null when it did not open,
// findings null when no check ran, key null when no key opened it (or its first block);
// cause is what the error is added (see DescribeOpenFault).
std::string FormatFileLine(const std::string& path, OpenStatus status,
                           const OpenedDocument* document,
                           const std::vector<std::string>* findings,
                           const std::string& cause = std::string(),
                           const std::string* key = nullptr);

// Opens every input with keys (at least one; each file with the one that opens it) on jobs
// threads (at least one) and hands writeResult each file's result in the order of inputs,
// as soon as it and those before it are done; with check, each opened document is checked
// as --check does. Gives kOpened when every file opened (and passed), kSomeNotOpened when
// any did not, kKeyUnreadable when no block opener could be made (nothing written) and
// kOutputFailed when writeResult gave false.
OpenStatus OpenManyFiles(CInputFiles& inputs, const std::vector<const CPrivateKey*>& keys,
                         bool check, unsigned jobs,
                         const std::function<bool(const FileResult&)>& writeResult);

// The same for a list of paths and one key, writeLine given each line.
OpenStatus OpenManyFiles(const std::vector<std::string>& paths, const CPrivateKey& key, bool check,
                         unsigned jobs, const std::function<bool(const std::string&)>& writeLine);
