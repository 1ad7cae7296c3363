/*
 * Explains, in one line of English or Chinese text, why a path was refused or why a folder or file
 * could not be made or written, by looking at the path again through a CPathInspector afterwards.
 * Fixed refusals fill a CliText template with quoted names and decimal counts. The folder and
 * write causes run an ordered series of checks, return the first cause that applies, and end in a
 * general line when none does. Characters the narrow code page lacks are checked on the typed
 * path, and every other check uses the seen path, the names the file calls actually used.
 */
#include "cli/path_causes.h"

#include "activation/activation_file_lock.h"
#include "activation/path_parts.h"
#include "activation/pipeline.h"
#include "cli/number_text.h"

namespace {

// Each cause in both languages; %1 to %3 are what the cause names, quoted paths and
// characters or counts.
const CliText kUnrepresentableInFolder = {
    L"the folder's path holds characters the ANSI code page cannot represent: %1",
    L"文件夹路径中含有 ANSI 代码页无法表示的字符：%1"};
const CliText kUnrepresentableInName = {
    L"the file's name holds characters the ANSI code page cannot represent: %1",
    L"文件名中含有 ANSI 代码页无法表示的字符：%1"};
const CliText kForbiddenInFolder = {
    L"the folder's path holds characters no file or folder name may have: %1",
    L"文件夹路径中含有文件名和文件夹名都不允许使用的字符：%1"};
const CliText kForbiddenInName = {
    L"the file's name holds characters no file or folder name may have: %1",
    L"文件名中含有文件名和文件夹名都不允许使用的字符：%1"};
const CliText kFoldersNotMade = {L"the folders of the path could not be made",
                                 L"无法创建路径中的文件夹"};
const CliText kFileInFolderPlace = {L"%1 is a file, so no folder of that name can be made",
                                    L"%1 是一个文件，因此无法创建同名的文件夹"};
const CliText kNoDriveOrShare = {L"the drive or share %1 does not exist",
                                 L"驱动器或网络共享 %1 不存在"};
const CliText kFolderNotMade = {
    L"the folder %1 could not be made (the first of the path that is missing)",
    L"无法创建文件夹 %1（路径中第一个不存在的文件夹）"};
const CliText kNamesFolder = {L"%1 names a folder, not a file", L"%1 是文件夹路径，不是文件名"};
const CliText kIsFolder = {L"%1 is a folder", L"%1 是一个文件夹"};
const CliText kIsReadOnly = {L"%1 is a read-only file", L"%1 是只读文件"};
const CliText kInUse = {L"another program has %1 open", L"另一个程序已打开 %1"};
const CliText kNoPermission = {L"no permission to write %1", L"没有写入 %1 的权限"};
const CliText kDiskFull = {L"the disk of %1 has %2 bytes free, the file needs %3",
                           L"%1 所在的磁盘只有 %2 字节可用空间，而该文件需要 %3 字节"};
const CliText kNotWritten = {
    L"the file could not be written, flushed or moved into place in %1 (no permission to make "
    L"files there, or the disk refused)",
    L"无法在 %1 中写入文件、将其写入磁盘或移到目标位置（没有在该处创建文件的权限，或磁盘拒绝了"
    L"操作）"};
const CliText kPathTooLong = {
    L"the path is %1 characters long, the temporary file written beside it %2; the file calls "
    L"allow %3",
    L"路径长 %1 个字符，在它旁边写入的临时文件的路径长 %2 个字符；文件操作最多允许 %3 个字符"};
const CliText kExtendedPrefix = {
    L"the path begins with %1, a prefix that is not taken; give the path without it",
    L"路径以 %1 开头，不接受带这种前缀的路径；请去掉该前缀"};
const CliText kReservedName = {
    L"%1 is a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9), "
    L"so no file or folder may have it; nothing was made",
    L"%1 是 Windows 留给设备的名称（CON、PRN、AUX、NUL、COM1 至 COM9、LPT1 至 LPT9），"
    L"文件和文件夹都不能使用；未创建任何内容"};
const CliText kBlankOrDotAtEnd = {
    L"the name %1 ends in a blank or a dot, which Windows would drop; nothing was made",
    L"名称 %1 以空格或句点结尾，Windows 会将其去掉；未创建任何内容"};
const CliText kFolderNeedsLongPaths = {
    L"the folder %1 is %2 characters long; Windows makes folders of over %3 characters only "
    L"where long paths are turned on (LongPathsEnabled); nothing was made",
    L"文件夹 %1 长 %2 个字符；只有启用了长路径（LongPathsEnabled）时，Windows 才能创建超过 %3 "
    L"个字符的文件夹；未创建任何内容"};
const CliText kLink = {
    L"%1 is a link (a junction, symbolic link or mount point); a run with administrator's "
    L"rights writes through no link, since another account may have made it; nothing was "
    L"written",
    L"%1 是一个链接（目录联接、符号链接或装入点）；以管理员权限运行时不经由链接写入，因为链接"
    L"可能是其他帐户创建的；未写入任何内容"};
const CliText kUnchecked = {
    L"%1 could not be opened to make sure that it is no link; a run with administrator's "
    L"rights writes only where it can; nothing was written",
    L"无法打开 %1 以确认它不是链接；以管理员权限运行时只写入能确认的位置；未写入任何内容"};
const CliText kLockUnavailable = {
    L"the lock file %1 that keeps the writers of the folder's file apart could be neither "
    L"opened nor made (no right to make files there, or a folder of that name); nothing was "
    L"written",
    L"无法打开也无法创建锁文件 %1（它让写入该文件夹中文件的程序依次进行；没有在此创建文件的权限，"
    L"或有同名文件夹）；未写入任何内容"};
const CliText kLockTimedOut = {
    L"another program held the lock file %1 for over %2 seconds; nothing was written",
    L"另一个程序占用锁文件 %1 超过 %2 秒；未写入任何内容"};

// Characters no Windows file or folder name may hold, each once.
std::wstring ForbiddenCharacters(const std::wstring& name) {
  std::wstring found;
  for (const wchar_t c : name) {
    // A character counts when it is a control character below 0x20 or one of the seven listed;
    // found keeps the order of first appearance and each character once, so "a?b?c<" gives "?<".
    const bool forbidden = c < 0x20 || std::wstring(L"<>:\"|?*").find(c) != std::wstring::npos;
    if (forbidden && found.find(c) == std::wstring::npos) found += c;
  }
  return found;
}

// A drive's root folder as "X:\", any other folder as it is.
std::wstring Shown(const std::wstring& folder) {
  // Only a bare two-character "X:" gains the backslash, so "C:" shows as "C:\" while "C:\data" and
  // share paths stay as they are.
  return folder.size() == 2 && folder[1] == L':' ? folder + L"\\" : folder;
}

// Where the folders that can be made begin: after "X:" or after "\\server\share".
std::size_t RootLength(const std::wstring& folder) { return PathRootLength(folder); }

// The first folder of the path, from the root down, that is not an existing folder, and
// what stands there instead; empty when all of them exist.
std::wstring FirstMissingFolder(const std::wstring& folder, CPathInspector& inspector,
                                CPathInspector::Entry* entry) {
  // Each step extends the prefix to the next backslash after the current end, so "C:\a\b" with a
  // root of 2 looks at "C:" (asked as "C:\"), then "C:\a", then "C:\a\b". A root length of 0 gives
  // an empty first prefix, which is skipped. entry keeps the last Look result, so the caller can
  // tell a missing folder from something else standing in its place.
  const std::size_t root = RootLength(folder);
  std::size_t end = root;
  while (true) {
    const std::wstring ancestor = folder.substr(0, end);
    if (!ancestor.empty()) {
      // A drive's root is asked for as "X:\"; "X:" alone is its current folder.
      *entry = inspector.Look(end == 2 && root == 2 ? ancestor + L"\\" : ancestor);
      if (*entry != CPathInspector::Entry::kFolder) return ancestor;
    }
    // Every prefix up to the whole folder was a folder, so nothing is missing and the result is
    // empty.
    if (end >= folder.size()) return std::wstring();
    end = folder.find(L'\\', end + 1);
    if (end == std::wstring::npos) end = folder.size();
  }
}

// A cause that names one thing, quoted.
std::wstring Line(const CliText& text, CliLanguage language, const std::wstring& thing) {
  // The one thing is wrapped by Quoted before it fills %1; each cause with a single placeholder
  // goes through here.
  return FilledIn(text.In(language), {Quoted(thing)});
}

}  // namespace

std::wstring PathLengthFault(std::size_t pathLength, std::size_t temporaryLength,
                             CliLanguage language) {
  // The third number is always kFileCallNameLimit, while the two lengths are the caller's, e.g.
  // 250 and 262 characters against that limit.
  return FilledIn(kPathTooLong.In(language),
                  {Number(pathLength), Number(temporaryLength), Number(kFileCallNameLimit)});
}

std::wstring ExtendedPrefixFault(CliLanguage language) {
  return Line(kExtendedPrefix, language, kExtendedPathPrefix);
}

std::wstring LockFault(ActivationLockResult lock, const std::wstring& target,
                       CliLanguage language) {
  const std::wstring lockFile = ActivationFileLockPath(target);
  // Any result other than kTimedOut, kUnavailable included, takes the unavailable text. The line
  // names the lock file that ActivationFileLockPath derives from target, not target itself.
  if (lock == ActivationLockResult::kTimedOut) {
    return FilledIn(kLockTimedOut.In(language),
                    {Quoted(lockFile), Number(kActivationFileLockWaitSeconds)});
  }
  return Line(kLockUnavailable, language, lockFile);
}

std::wstring PathRefusalCause(PathRefusal refusal, const std::wstring& refused,
                              CliLanguage language) {
  switch (refusal) {
    // kNone, and any value outside the listed cases, reaches the empty string below.
    case PathRefusal::kNone:
      break;
    case PathRefusal::kReservedName:
      return Line(kReservedName, language, refused);
    case PathRefusal::kBlankOrDotAtEnd:
      return Line(kBlankOrDotAtEnd, language, refused);
    case PathRefusal::kFolderNeedsLongPaths:
      // The refused folder's own length is the count shown, e.g. a 300-character folder gives
      // "300" against kDirectoryCallNameLimit.
      return FilledIn(kFolderNeedsLongPaths.In(language),
                      {Quoted(refused), Number(refused.size()), Number(kDirectoryCallNameLimit)});
    case PathRefusal::kLink:
      return Line(kLink, language, refused);
    case PathRefusal::kUnchecked:
      return Line(kUnchecked, language, refused);
  }
  return std::wstring();
}

std::wstring FolderFailureCause(const std::wstring& typed, const std::wstring& seen,
                                CPathInspector& inspector, CliLanguage language) {
  const std::wstring typedFolder = FolderPart(typed);
  // Unrepresentable characters are sought in the typed folder because seen has already passed
  // through the narrow code page, where they no longer appear as themselves.
  const std::wstring lacking = inspector.Unrepresentable(typedFolder);
  if (!lacking.empty()) return Line(kUnrepresentableInFolder, language, lacking);

  const std::wstring folder = FolderPart(seen);
  // The root is cut off first, since "X:" holds a colon, one of the forbidden characters, and
  // would otherwise always be reported.
  const std::wstring forbidden = ForbiddenCharacters(folder.substr(RootLength(folder)));
  if (!forbidden.empty()) return Line(kForbiddenInFolder, language, forbidden);

  CPathInspector::Entry entry = CPathInspector::Entry::kMissing;
  const std::wstring missing = FirstMissingFolder(folder, inspector, &entry);
  // Every folder of the path exists, so nothing particular shows and the general line is given.
  if (missing.empty()) return kFoldersNotMade.In(language);
  // A file or read-only file stands where a folder is needed, so that folder cannot be made.
  if (entry != CPathInspector::Entry::kMissing) return Line(kFileInFolderPlace, language, missing);
  // A missing prefix no longer than the root means the drive or share itself is absent, e.g. "Q:"
  // reported as "Q:\".
  if (missing.size() <= RootLength(folder)) return Line(kNoDriveOrShare, language, Shown(missing));
  return Line(kFolderNotMade, language, missing);
}

std::wstring WriteFailureCause(const std::wstring& typed, const std::wstring& seen,
                               std::uint64_t bytesNeeded, CPathInspector& inspector,
                               CliLanguage language) {
  // As for folders, the typed name is checked for code-page gaps before anything in seen is looked
  // at.
  const std::wstring lacking = inspector.Unrepresentable(NamePart(typed));
  if (!lacking.empty()) return Line(kUnrepresentableInName, language, lacking);

  const std::wstring name = NamePart(seen);
  // seen yields no name part, so it names a folder rather than a file.
  if (name.empty()) return Line(kNamesFolder, language, seen);
  const std::wstring forbidden = ForbiddenCharacters(name);
  if (!forbidden.empty()) return Line(kForbiddenInName, language, forbidden);

  // A folder or read-only file at the path is reported at once; a missing or plain file passes on
  // to the write probe.
  switch (inspector.Look(seen)) {
    case CPathInspector::Entry::kFolder:
      return Line(kIsFolder, language, seen);
    case CPathInspector::Entry::kReadOnlyFile:
      return Line(kIsReadOnly, language, seen);
    case CPathInspector::Entry::kMissing:
    case CPathInspector::Entry::kFile:
      break;
  }
  // The probe tells a file another program holds open from one this account may not write.
  switch (inspector.ProbeWrite(seen)) {
    case CPathInspector::WriteAccess::kInUse:
      return Line(kInUse, language, seen);
    case CPathInspector::WriteAccess::kDenied:
      return Line(kNoPermission, language, seen);
    case CPathInspector::WriteAccess::kAllowed:
      break;
  }
  const std::wstring folder = FolderPart(seen);
  // FreeBytes gives UINT64_MAX when it cannot tell, so an unknown amount never reports a full
  // disk; 1000 free against 4096 needed gives the disk-full line.
  const std::uint64_t freeBytes = inspector.FreeBytes(folder);
  if (freeBytes < bytesNeeded) {
    return FilledIn(kDiskFull.In(language),
                    {Quoted(Shown(folder)), Number(freeBytes), Number(bytesNeeded)});
  }
  // Every check passed, so no particular cause shows and the folder is named with the general
  // write failure.
  return Line(kNotWritten, language, Shown(folder));
}
