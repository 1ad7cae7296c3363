// Why a generation ended with the folder or the write outcome, as far as the front-end
// can tell by looking at the path afterwards. Each cause is one line of text, without its
// line end, in the language asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "activation/file_store.h"
#include "activation/pipeline.h"
#include "messages/cli_language.h"

// What the front-end asks the file system; the Win32 form is in quorvin_cli.cpp.
class CPathInspector {
 public:
  enum class Entry { kMissing, kFolder, kFile, kReadOnlyFile };
  enum class WriteAccess { kAllowed, kInUse, kDenied };

  virtual ~CPathInspector() = default;
  virtual Entry Look(const std::wstring& path) = 0;
  // The characters of text that the file system's narrow code page lacks, each once.
  virtual std::wstring Unrepresentable(const std::wstring& text) = 0;
  // Whether an existing file may be opened for writing now (a missing one is allowed).
  virtual WriteAccess ProbeWrite(const std::wstring& path) = 0;
  // Bytes free to this user on the volume of folder; UINT64_MAX when unknown.
  virtual std::uint64_t FreeBytes(const std::wstring& folder) = 0;
};

// Why the pipeline refused a path whose names were too long for the file calls: the
// lengths, in characters, of the path and of the temporary file beside it.
std::wstring PathLengthFault(std::size_t pathLength, std::size_t temporaryLength,
                             CliLanguage language);

// Why the pipeline refused a path that begins with the extended-length prefix "\\?\".
std::wstring ExtendedPrefixFault(CliLanguage language);

// Why a write of the file at target (the path the file calls see) ended without the
// activation file lock: lock is kUnavailable or kTimedOut. Names the lock file.
std::wstring LockFault(ActivationLockResult lock, const std::wstring& target, CliLanguage language);

// Why the pipeline refused the path before the file calls tried it: refused is the name or
// path it names (FileCallNames). Empty for PathRefusal::kNone.
std::wstring PathRefusalCause(PathRefusal refusal, const std::wstring& refused,
                              CliLanguage language);

// typed: the full path as the user meant it; seen: the same read back from the narrow
// code page, the names the pipeline used. Always one line, general when nothing
// particular shows.
std::wstring FolderFailureCause(const std::wstring& typed, const std::wstring& seen,
                                CPathInspector& inspector, CliLanguage language);
// bytesNeeded: the size of the file the write would have left.
std::wstring WriteFailureCause(const std::wstring& typed, const std::wstring& seen,
                               std::uint64_t bytesNeeded, CPathInspector& inspector,
                               CliLanguage language);
