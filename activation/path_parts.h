// A Windows path cut into its parts, and the names Windows will not take as they are typed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The separator rule both front-ends' paths follow: "/" separates names as "\" does, as
// Windows' own file calls take it, and becomes "\", so that every later step splits the
// path where the file system will and a folder has one spelling. A path with "/" left in
// it would be cut at the wrong place: its folders would be neither made nor looked at.
inline std::wstring WithBackslashes(std::wstring path) {
  for (wchar_t& c : path) c = c == L'/' ? L'\\' : c;
  return path;
}

// The same rule for a narrow path in any of Windows' ANSI code pages: no character of a
// multi-byte code page has the byte 0x2F ("/") as a part (their later bytes are 0x30 or
// above, UTF-8's 0x80 or above), so each such byte is a "/". The byte 0x5C may be such a
// part, which is why the other steps split the path in UTF-16.
inline std::string WithBackslashes(std::string narrowPath) {
  for (char& c : narrowPath) c = c == '/' ? '\\' : c;
  return narrowPath;
}

// What comes before the last "\"; empty when there is none.
inline std::wstring FolderPart(const std::wstring& path) {
  const std::size_t last = path.rfind(L'\\');
  return last == std::wstring::npos ? std::wstring() : path.substr(0, last);
}

// What comes after the last "\"; all of path when there is none.
inline std::wstring NamePart(const std::wstring& path) {
  const std::size_t last = path.rfind(L'\\');
  return last == std::wstring::npos ? path : path.substr(last + 1);
}

// How much of path is its root, which no folder step makes: "X:", "\\server\share" (all of
// path when it is no more), and nothing for a relative path or one from "\".
inline std::size_t PathRootLength(const std::wstring& path) {
  if (path.size() >= 2 && path[1] == L':') return 2;
  if (path.compare(0, 2, L"\\\\") == 0) {
    std::size_t end = path.find(L'\\', 2);
    if (end != std::wstring::npos) end = path.find(L'\\', end + 1);
    return end == std::wstring::npos ? path.size() : end;
  }
  return 0;
}

// The folders a walk down to folder passes, outermost first, each as a path: "C:\a\b"
// gives "C:\a" and "C:\a\b". The root is not among them; empty names (from "\\") are
// skipped.
inline std::vector<std::wstring> FolderChain(const std::wstring& folder) {
  std::vector<std::wstring> chain;
  std::size_t start = PathRootLength(folder);
  while (start < folder.size()) {
    if (folder[start] == L'\\') {
      ++start;
      continue;
    }
    std::size_t stop = folder.find(L'\\', start);
    if (stop == std::wstring::npos) stop = folder.size();
    chain.push_back(folder.substr(0, stop));
    start = stop;
  }
  return chain;
}

// The names between the separators of path after its root, in order; empty ones skipped.
inline std::vector<std::wstring> PathNames(const std::wstring& path) {
  std::vector<std::wstring> names;
  for (const std::wstring& folder : FolderChain(path)) names.push_back(NamePart(folder));
  return names;
}

// True when Windows takes name for a device, whatever folder it stands in: CON, PRN, AUX,
// NUL, CONIN$, CONOUT$, COM1 to COM9 and LPT1 to LPT9 (also with the superscript digits
// 1 to 3), in any case, with or without an extension and blanks before it.
inline bool IsReservedDeviceName(const std::wstring& name) {
  std::wstring base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (wchar_t& c : base) {
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  }
  for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"}) {
    if (base == device) return true;
  }
  if (base.size() != 4 || (base.compare(0, 3, L"COM") != 0 && base.compare(0, 3, L"LPT") != 0)) {
    return false;
  }
  const wchar_t digit = base[3];
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
         digit == L'\u00B3';
}

// True when Windows would drop the end of name: a trailing blank or dot. "." and ".." are
// steps of the path, not names.
inline bool EndsInBlankOrDot(const std::wstring& name) {
  if (name == L"." || name == L"..") return false;
  return !name.empty() && (name.back() == L' ' || name.back() == L'.');
}

// The characters one name may hold (NTFS, FAT and exFAT alike).
constexpr std::size_t kNameLengthLimit = 255;

// What a writer's temporary file's name ends in: ".~", the writer's process id in decimal
// digits, ".tmp".
inline std::wstring TemporarySuffix(unsigned long writerId) {
  return L".~" + std::to_wstring(writerId) + L".tmp";
}

// The temporary file beside path of writer writerId: path and its suffix, or, where that
// would make the name longer than kNameLengthLimit or the whole longer than pathLimit,
// the name cut at its end to make room for the suffix (never within a surrogate pair). So
// the temporary fits wherever path fits, unless path's name is shorter than the suffix.
inline std::wstring TemporaryPathBeside(const std::wstring& path, unsigned long writerId,
                                        std::size_t pathLimit) {
  const std::wstring suffix = TemporarySuffix(writerId);
  const std::wstring name = NamePart(path);
  const std::size_t folderLength = path.size() - name.size();
  std::size_t room = kNameLengthLimit;
  if (pathLimit > folderLength && pathLimit - folderLength < room) {
    room = pathLimit - folderLength;
  }
  if (name.size() + suffix.size() <= room) return path + suffix;
  std::size_t keep = room > suffix.size() ? room - suffix.size() : 0;
  if (keep > name.size()) keep = name.size();
  if (keep > 0 && name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF) --keep;
  return path.substr(0, folderLength) + name.substr(0, keep) + suffix;
}

// True when name is a writer's temporary file's (anything, then ".~", decimal digits,
// ".tmp"); its writer's id goes to writerId.
inline bool ParseTemporaryName(const std::wstring& name, unsigned long* writerId) {
  const std::size_t end = name.size();
  if (end < 7 || name.compare(end - 4, 4, L".tmp") != 0) return false;
  const std::size_t mark = name.rfind(L".~", end - 4);
  if (mark == std::wstring::npos || mark + 2 == end - 4 || end - 4 - mark - 2 > 10) return false;
  unsigned long long id = 0;
  for (std::size_t i = mark + 2; i < end - 4; ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
    id = id * 10 + static_cast<unsigned long long>(name[i] - L'0');
  }
  if (id > 0xFFFFFFFFull) return false;
  *writerId = static_cast<unsigned long>(id);
  return true;
}
