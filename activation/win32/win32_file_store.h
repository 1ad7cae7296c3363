// CActivationFileStore on Win32: the file system through its ANSI ("A") calls and the C
// runtime, directories through the UTF-16 calls, the lock as a process mutex and a named one.
#pragma once

#include "activation/file_store.h"

class CWin32FileStore : public CActivationFileStore {
 public:
  std::string PathToNarrow(const std::wstring& wide) override;
  std::wstring PathToWide(const char* narrow) override;
  bool IsExistingDirectory(const std::wstring& path) override;
  bool MakeDirectory(const std::wstring& path) override;
  void LockActivationFile() override;
  void UnlockActivationFile() override;
  bool CanReplaceFile(const std::string& path) override;
  std::string TemporaryNameBeside(const std::string& path) override;
  std::unique_ptr<CActivationFile> OpenNewFile(const std::string& path) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;
};
