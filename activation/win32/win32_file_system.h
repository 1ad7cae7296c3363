// The folder and file calls of activation/file_system.h on Win32.
#pragma once

#include <cstdio>

#include "activation/file_system.h"

class CWin32FolderSystem : public CFolderSystem {
 public:
  bool IsExistingDirectory(const std::wstring& path) override;
  bool MakeDirectory(const std::wstring& path) override;
};

// Narrow paths reach the platform through its ANSI ("A") calls and the C runtime.
class CWin32FileSystem : public CFileSystem {
 public:
  ~CWin32FileSystem() override;
  bool CanReplaceFile(const std::string& path) override;
  std::string TemporaryNameBeside(const std::string& path) override;
  bool OpenNewFile(const std::string& path) override;
  bool Write(const char* data, std::size_t size) override;
  bool Flush() override;
  bool Close() override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;

 private:
  std::FILE* m_file = nullptr;
};
