// In-memory folders and files for the tests of the output steps and the pipeline.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "activation/file_system.h"

// Folders as a set of paths; MakeDirectory fails where the test says so.
class CFakeFolders : public CFolderSystem {
 public:
  bool IsExistingDirectory(const std::wstring& path) override { return m_folders.count(path) > 0; }
  bool MakeDirectory(const std::wstring& path) override {
    m_made.push_back(path);
    if (m_refused.count(path) > 0) return false;
    m_folders.insert(path);
    return true;
  }

  std::set<std::wstring> m_folders;
  std::set<std::wstring> m_refused;  // a file of that name, no access, an invalid name
  std::vector<std::wstring> m_made;
};

// Files as a map of path to content; each step can be made to fail. Writes land in
// the open file at once, so a failing step shows what it left behind.
class CFakeFiles : public CFileSystem {
 public:
  bool CanReplaceFile(const std::string& path) override { return m_blocked.count(path) == 0; }
  std::string TemporaryNameBeside(const std::string& path) override { return path + ".tmp"; }
  bool OpenNewFile(const std::string& path) override {
    if (m_failOpen) return false;
    m_open = path;
    m_files[path].clear();
    return true;
  }
  bool Write(const char* data, std::size_t size) override {
    // A full disk takes part of the text.
    m_files[m_open].append(data, m_failWrite ? size / 2 : size);
    return !m_failWrite;
  }
  bool Flush() override { return !m_failFlush; }
  bool Close() override {
    m_closed = true;
    return !m_failClose;
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    if (m_failMove) return false;
    m_files[to] = m_files[from];
    m_files.erase(from);
    return true;
  }
  void RemoveFile(const std::string& path) override { m_files.erase(path); }

  std::map<std::string, std::string> m_files;
  std::set<std::string> m_blocked;  // a folder, a read-only or locked file
  std::string m_open;
  bool m_closed = false;
  bool m_failOpen = false, m_failWrite = false, m_failFlush = false, m_failClose = false,
       m_failMove = false;
};
