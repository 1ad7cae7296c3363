#include "activation/folder_tree.h"

int CreateDirectoryTree(std::wstring path, CFolderSystem& folders) {
  if (path.size() < 2) return 0;
  if (path.back() == L'\\') path.pop_back();
  // What is left of "C:\" or a short relative name is never created.
  if (path.size() <= 3) return folders.IsExistingDirectory(path) ? 1 : 0;
  if (folders.IsExistingDirectory(path)) return 1;

  const std::size_t lastBackslash = path.rfind(L'\\');
  if (lastBackslash == std::wstring::npos || lastBackslash == 0) return 0;
  if (CreateDirectoryTree(path.substr(0, lastBackslash), folders) == 0) return 0;
  return folders.MakeDirectory(path) ? 1 : 0;
}
