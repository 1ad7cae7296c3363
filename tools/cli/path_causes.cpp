/*
 * Turns a failed folder creation or file write into one line naming its likeliest cause, by
 * looking at the path afterwards through a CPathInspector. Each cause function checks in a fixed
 * order. First it asks whether the typed text holds characters the narrow code page lacks, then it
 * looks in the path as read back for characters no name may hold, then it walks or probes the file
 * system. When nothing particular shows, it ends with a general sentence. The helpers in the
 * unnamed namespace only build text or split paths; every file system question goes through the
 * inspector passed in.
 */
#include "tools/cli/path_causes.h"

#include "activation/path_parts.h"
#include "activation/pipeline.h"
#include "tools/cli/number_text.h"

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

// Characters no Windows file or folder name may hold, each once.
std::wstring ForbiddenCharacters(const std::wstring& name) {
  std::wstring found;
  for (const wchar_t c : name) {
    // Below 0x20 covers every control character, and the find on found keeps each character once,
    // so the name "a<b<c" gives "<".
    const bool forbidden = c < 0x20 || std::wstring(L"<>:\"|?*").find(c) != std::wstring::npos;
    if (forbidden && found.find(c) == std::wstring::npos) found += c;
  }
  return found;
}

// A drive's root folder as "X:\", any other folder as it is.
std::wstring Shown(const std::wstring& folder) {
  // Only a bare drive gets the backslash: "C:" becomes "C:\", while "C:\data" comes back
  // unchanged.
  return folder.size() == 2 && folder[1] == L':' ? folder + L"\\" : folder;
}

// Where the folders that can be made begin: after "X:" or after "\\server\share".
std::size_t RootLength(const std::wstring& folder) {
  // Examples: "C:\a\b" gives 2, "\\srv\share\a" gives 11 (the backslash after "share"), "\\srv"
  // alone gives its full length, and a relative "a\b" gives 0.
  if (folder.size() >= 2 && folder[1] == L':') return 2;
  if (folder.compare(0, 2, L"\\\\") == 0) {
    std::size_t end = folder.find(L'\\', 2);
    if (end != std::wstring::npos) end = folder.find(L'\\', end + 1);
    return end == std::wstring::npos ? folder.size() : end;
  }
  return 0;
}

// The first folder of the path, from the root down, that is not an existing folder, and
// what stands there instead; empty when all of them exist.
std::wstring FirstMissingFolder(const std::wstring& folder, CPathInspector& inspector,
                                CPathInspector::Entry* entry) {
  const std::size_t root = RootLength(folder);
  std::size_t end = root;
  // For "C:\a\b" the ancestors looked at are "C:" (asked as "C:\"), "C:\a" and "C:\a\b". With root
  // 0 the first, empty ancestor is skipped.
  while (true) {
    const std::wstring ancestor = folder.substr(0, end);
    if (!ancestor.empty()) {
      // A drive's root is asked for as "X:\"; "X:" alone is its current folder.
      *entry = inspector.Look(end == 2 && root == 2 ? ancestor + L"\\" : ancestor);
      // The walk stops at the first ancestor that is not a folder and leaves entry as what the
      // inspector saw there, so the caller can tell a missing name from a file in the way.
      if (*entry != CPathInspector::Entry::kFolder) return ancestor;
    }
    if (end >= folder.size()) return std::wstring();
    end = folder.find(L'\\', end + 1);
    if (end == std::wstring::npos) end = folder.size();
  }
}

std::wstring NotRepresentable(const wchar_t* what, const std::wstring& characters) {
  return std::wstring(what) + L" holds characters the ANSI code page cannot represent: " +
         Quoted(characters);
}

std::wstring Forbidden(const wchar_t* what, const std::wstring& characters) {
  return std::wstring(what) + L" holds characters no file or folder name may have: " +
         Quoted(characters);
}

}  // namespace

// Only builds the refusal text from the two lengths, with the limit last; it compares nothing
// itself.
std::wstring PathLengthFault(std::size_t pathLength, std::size_t temporaryLength) {
  return L"the path is " + Number(pathLength) + L" characters long, the temporary file " +
         L"written beside it " + Number(temporaryLength) + L"; the file calls allow " +
         Number(kFileCallNameLimit);
}

std::wstring FolderFailureCause(const std::wstring& typed, const std::wstring& seen,
                                CPathInspector& inspector) {
  const std::wstring typedFolder = FolderPart(typed);
  // Checked on typed because seen has already passed through the narrow code page and cannot show
  // what the code page lacked.
  const std::wstring lacking = inspector.Unrepresentable(typedFolder);
  if (!lacking.empty()) return NotRepresentable(L"the folder's path", lacking);

  const std::wstring folder = FolderPart(seen);
  // The root is cut off first, so the colon of "X:" and the backslashes of a share are not
  // reported as forbidden.
  const std::wstring forbidden = ForbiddenCharacters(folder.substr(RootLength(folder)));
  if (!forbidden.empty()) return Forbidden(L"the folder's path", forbidden);

  CPathInspector::Entry entry = CPathInspector::Entry::kMissing;
  const std::wstring missing = FirstMissingFolder(folder, inspector, &entry);
  if (missing.empty()) return L"the folders of the path could not be made";
  // Here entry can only be kMissing, kFile or kReadOnlyFile, because kFolder would have let the
  // walk go on.
  if (entry != CPathInspector::Entry::kMissing) {
    return Quoted(missing) + L" is a file, so no folder of that name can be made";
  }
  // A missing name no longer than the root is the drive or share itself, e.g. "Q:" against root
  // length 2, which is shown as "Q:\".
  if (missing.size() <= RootLength(folder)) {
    return L"the drive or share " + Quoted(Shown(missing)) + L" does not exist";
  }
  return L"the folder " + Quoted(missing) +
         L" could not be made (the first of the path that is missing)";
}

std::wstring WriteFailureCause(const std::wstring& typed, const std::wstring& seen,
                               std::uint64_t bytesNeeded, CPathInspector& inspector) {
  const std::wstring lacking = inspector.Unrepresentable(NamePart(typed));
  if (!lacking.empty()) return NotRepresentable(L"the file's name", lacking);

  const std::wstring name = NamePart(seen);
  // An empty name part is taken to mean that seen names a folder.
  if (name.empty()) return Quoted(seen) + L" names a folder, not a file";
  const std::wstring forbidden = ForbiddenCharacters(name);
  if (!forbidden.empty()) return Forbidden(L"the file's name", forbidden);

  // The order of checks is what stands at the path, then whether it can be opened for writing now,
  // then free space, then the general sentence.
  switch (inspector.Look(seen)) {
    case CPathInspector::Entry::kFolder:
      return Quoted(seen) + L" is a folder";
    case CPathInspector::Entry::kReadOnlyFile:
      return Quoted(seen) + L" is a read-only file";
    case CPathInspector::Entry::kMissing:
    case CPathInspector::Entry::kFile:
      break;
  }
  switch (inspector.ProbeWrite(seen)) {
    case CPathInspector::WriteAccess::kInUse:
      return L"another program has " + Quoted(seen) + L" open";
    case CPathInspector::WriteAccess::kDenied:
      return L"no permission to write " + Quoted(seen);
    case CPathInspector::WriteAccess::kAllowed:
      break;
  }
  const std::wstring folder = FolderPart(seen);
  const std::uint64_t freeBytes = inspector.FreeBytes(folder);
  // FreeBytes gives UINT64_MAX when the size is unknown, so an unknown size never produces this
  // cause.
  if (freeBytes < bytesNeeded) {
    return L"the disk of " + Quoted(Shown(folder)) + L" has " + Number(freeBytes) +
           L" bytes free, the file needs " + Number(bytesNeeded);
  }
  return L"the file could not be written, flushed or moved into place in " + Quoted(Shown(folder)) +
         L" (no permission to make files there, or the disk refused)";
}
