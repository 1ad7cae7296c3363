// The file-system calls that putting the activation file on disk needs. The Win32
// forms live in activation/win32; tests hand in their own.
#pragma once

#include <cstddef>
#include <string>

// Folders, by UTF-16 path (wchar_t is UTF-16 on Windows).
class CFolderSystem {
 public:
  virtual ~CFolderSystem() = default;
  virtual bool IsExistingDirectory(const std::wstring& path) = 0;
  virtual bool MakeDirectory(const std::wstring& path) = 0;  // default security
};

// Files, by narrow path (the thread's ANSI code page). At most one file is open at
// a time: Write, Flush and Close act on the one that OpenNewFile opened.
class CFileSystem {
 public:
  virtual ~CFileSystem() = default;
  // False when the path names something that may not be replaced: a folder, a
  // read-only or locked file, an invalid name. True when it is free or a plain file.
  virtual bool CanReplaceFile(const std::string& path) = 0;
  // A name beside path that no other process or call uses.
  virtual std::string TemporaryNameBeside(const std::string& path) = 0;
  virtual bool OpenNewFile(const std::string& path) = 0;  // create or truncate, binary
  virtual bool Write(const char* data, std::size_t size) = 0;
  virtual bool Flush() = 0;  // down to the storage device
  virtual bool Close() = 0;
  // Puts from in the place of to, replacing a file there, and waits until it is on disk.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
};
