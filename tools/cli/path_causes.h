// Why a generation ended with the folder or the write outcome, as far as the front-end
// can tell by looking at the path afterwards, and the length rule it applies before a
// generation. Each cause is one line of text, without its line end.
#pragma once

#include <cstdint>
#include <string>

// The characters the file calls take in one name: MAX_PATH less the terminator.
constexpr std::size_t kFileCallPathLimit = 259;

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

// Empty when the longest name the write gives the file calls (the temporary file beside
// the target) fits kFileCallPathLimit; otherwise why the path is refused.
std::wstring PathLengthFault(const std::wstring& target, const std::wstring& temporary);

// typed: the full path as the user meant it; seen: the same read back from the narrow
// code page, the names the pipeline used. Always one line, general when nothing
// particular shows.
std::wstring FolderFailureCause(const std::wstring& typed, const std::wstring& seen,
                                CPathInspector& inspector);
// bytesNeeded: the size of the file the write would have left.
std::wstring WriteFailureCause(const std::wstring& typed, const std::wstring& seen,
                               std::uint64_t bytesNeeded, CPathInspector& inspector);
