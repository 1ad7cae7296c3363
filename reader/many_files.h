#pragma once
// Opens many sealed files with one or more keys on several threads, one JSON line per file
// in the order given. Every line has the same ten members, null where they do not apply:
// "file", "status" (what the single-file command would exit with), "error" (its
// description and cause, null for 0), "findings" (with --check, once the file opened: the
// check's lines, [] when it passed), "document" (once the file opened: the outer members
// as opened, "deviceInfo" always there, the object its text holds or null), "key" (the
// fingerprint of the key that opened it, or its first block for a damaged file),
// "identity" (the address notes, identity_notes.h), "sameDeviceAs" (the first few other
// files of the run with this one's "deviceFingerPrint") and "sameDeviceCount" (how many
// such others there are), these three null when it did not open, and "fileEncoding" (how
// "file" gives the path's bytes back: "utf-8" or "latin-1"). file_line.h builds it.
// The files are read as the run goes and their lines written in order from a window of a
// few per thread, so memory stays the same whatever the number of files. "sameDeviceAs"
// needs every file read first: the lines wait in a temporary file (held_lines.h), and
// memory keeps a few tens of bytes per file.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "reader/document/same_device.h"
#include "reader/opener.h"
#include "reader/output/file_line.h"

// One input as the run takes it.
struct InputFile {
  std::string path;  // as given, or a folder's path as given joined with a name in it
  // Anything but kOpened: failed already (a folder that cannot be listed, a list that
  // cannot be read on), with its cause.
  OpenStatus status = OpenStatus::kOpened;
  std::string cause;
  bool followLinks = true;  // false for a folder's entries
};

// The longest line a list may have; a path is far shorter.
constexpr std::size_t kMaxListLineSize = 16384;

// The inputs of a run, in order: each of files ("-" is standard input; a folder gives the
// regular files in it, not those in its folders nor hidden ones nor symbolic links, sorted
// by name byte for byte), then the paths in list, one a line (a carriage return before the
// line feed and empty lines are passed over), taken as given and read as they are needed.
// list may be null; it stays open. A list that cannot be read on, or has a line over
// kMaxListLineSize bytes, ends in one more input, named listPath, that failed so.
class CInputFiles {
 public:
  CInputFiles(std::vector<std::string> files, std::FILE* list,
              std::string listPath = std::string());
  // The next input; false when there is none left.
  bool Next(InputFile* input);

 private:
  std::vector<std::string> m_files;
  std::size_t m_nextFile = 0;
  std::vector<std::string> m_folderPaths;  // the folder being given out, sorted
  std::size_t m_nextInFolder = 0;
  std::FILE* m_list;
  std::string m_listPath;
};

// What the workers hand the writer for one file, and the writer the caller.
struct FileResult {
  // Without a line ending. From the workers without "sameDeviceAs" and the closing brace.
  std::string line;
  bool passed = false;  // opened, and passed the check when there was one
  bool opened = false;
  std::size_t fileTextLength = 0;  // of the quoted "file" text that begins the line
  DeviceFingerprint fingerprint;
};

// The first pass of OpenManyFiles: opens every input with keys and hands takeResult each
// file's result, its line a head as above, in the order of inputs as soon as it and those
// before it are done, from a window of a few files per thread. Gives what OpenManyFiles
// does, kOutputFailed when takeResult gave false.
OpenStatus OpenInOrder(CInputFiles& inputs, const std::vector<const CPrivateKey*>& keys, bool check,
                       unsigned jobs, const std::function<bool(const FileResult&)>& takeResult);

// Opens every input with keys (at least one; each file with the one that opens it) on jobs
// threads (at least one) and, once every file is read, hands writeLine each file's line in
// the order of inputs; with check, each opened document is checked as --check does. Gives kOpened
// when every file opened (and passed), kSomeNotOpened when any did not, kKeyUnreadable when no
// block opener could be made (nothing written) and kOutputFailed when writeLine gave false or the
// lines could not wait in the temporary file (*fault, when given, then says why: nothing has been
// written when it could not be made or written).
OpenStatus OpenManyFiles(CInputFiles& inputs, const std::vector<const CPrivateKey*>& keys,
                         bool check, unsigned jobs,
                         const std::function<bool(const std::string&)>& writeLine,
                         std::string* fault = nullptr);

// The same for a list of paths and one key, writeLine given each line.
OpenStatus OpenManyFiles(const std::vector<std::string>& paths, const CPrivateKey& key, bool check,
                         unsigned jobs, const std::function<bool(const std::string&)>& writeLine);
