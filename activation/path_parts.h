// A Windows path cut at its last "\".
#pragma once

#include <string>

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
