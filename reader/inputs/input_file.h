#pragma once
// Opening what the reader reads: sealed files, key files and lists of paths. Each is opened
// before anything is read from it and never waited on: a FIFO, a device or a socket named
// where a file belongs is refused at once, with its own words, instead of blocking the run.
// Opening is kept apart from reading and parsing, so that a caller can open every input
// first and read them afterwards.

#include <cstddef>
#include <cstdio>
#include <string>

#include "reader/open_status.h"

enum class InputKind {
  kSealedFile,  // a regular file only
  kKeyOrList,   // a regular file, or a pipe the caller set up (a process substitution)
};

// One input open for reading; "-" is standard input, which is never closed here.
class CInputFile {
 public:
  CInputFile() = default;
  CInputFile(CInputFile&& other) noexcept;
  CInputFile& operator=(CInputFile&& other) noexcept;
  CInputFile(const CInputFile&) = delete;
  CInputFile& operator=(const CInputFile&) = delete;
  ~CInputFile();

  bool IsOpen() const { return m_fd >= 0; }
  // Up to size bytes into buffer: the count, 0 at the end, -1 on failure (errno says why).
  long Read(char* buffer, std::size_t size);
  // A stream over the same input for reading line by line; it then owns the input (this
  // object is left closed). Null when none can be made.
  std::FILE* ReleaseToStream();

 private:
  friend bool OpenInputFile(const std::string& path, InputKind kind, bool followLinks,
                            CInputFile* file, std::string* cause);
  void Close();
  int m_fd = -1;
  bool m_standardInput = false;
};

// Opens path ("-": standard input, taken as it is) for reading without waiting on it, then
// looks at what it is: anything but a regular file (or, for kKeyOrList, a pipe) is
// refused. With followLinks false a symbolic link is not followed but refused (folder
// entries). False with *cause saying why: "no such file", "a folder, not a file", "not
// readable (permission denied)", "a FIFO, not a regular file", "a device, not a regular
// file", "a socket, not a regular file", "a symbolic link, not followed" or the system's
// words.
bool OpenInputFile(const std::string& path, InputKind kind, bool followLinks, CInputFile* file,
                   std::string* cause);

// Reads the rest of file, never more than limit + 1 bytes of it: kOpened with the content,
// kTooLarge (more than limit bytes; content then empty) or kFileUnreadable with *cause.
OpenStatus ReadBounded(CInputFile& file, std::size_t limit, std::string* content,
                       std::string* cause);
