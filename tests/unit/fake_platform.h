// An in-memory platform for the tests of the pipeline and its output steps: fixed device
// facts, a recording sealer, directories as a set of paths and files as a map of path to
// content. Each output step can be made to fail; writes land in the open file at once,
// so a failing step shows what it left behind.
#pragma once

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "activation/platform.h"

class CFakePlatform : public CGenerationPlatform {
 public:
  void ReadFirstMacAddress(char* text) override {
    m_calls.push_back("first address");
    std::strcpy(text, m_firstAddress.c_str());
  }
  void ReadDeviceMacAddress(char* text) override {
    m_calls.push_back("device address");
    std::strcpy(text, m_deviceAddress.c_str());
  }
  void ReadOsVersionText(char* text) override { ReadFact("os", m_osVersion, text, 64); }
  void ReadCpuModelText(char* text) override { ReadFact("cpu", m_cpuModel, text, 128); }
  void ReadMemoryText(char* text) override { ReadFact("memory", m_memory, text, 64); }
  void ReadDiskText(char* text) override {
    ReadFact("disk", "", text, 256);
    // The disk reader appends to what the buffer holds.
    std::strcat(text, m_disk.c_str());
  }
  void Seal(const char* documentText, char* sealedText) override {
    m_calls.push_back("seal");
    m_sealedDocuments.push_back(documentText);
    std::strcpy(sealedText, m_sealedText.c_str());
  }
  // A code page of ASCII only: everything else becomes "?".
  std::string PathToNarrow(const std::wstring& wide) override {
    std::string narrow;
    for (const wchar_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
  }
  std::wstring PathToWide(const char* narrow) override {
    return std::wstring(narrow, narrow + std::strlen(narrow));
  }

  bool IsExistingDirectory(const std::wstring& path) override {
    return m_directories.count(path) > 0;
  }
  bool MakeDirectory(const std::wstring& path) override {
    m_made.push_back(path);
    if (m_refused.count(path) > 0) return false;
    m_directories.insert(path);
    return true;
  }

  void LockActivationFile() override {
    m_calls.push_back("lock");
    ++m_lockDepth;
  }
  void UnlockActivationFile() override {
    m_calls.push_back("unlock");
    --m_lockDepth;
  }
  bool CanReplaceFile(const std::string& path) override {
    m_lockedAtEveryStep = m_lockedAtEveryStep && m_lockDepth == 1;
    return m_blocked.count(path) == 0;
  }
  std::string TemporaryNameBeside(const std::string& path) override { return path + ".tmp"; }
  bool OpenNewFile(const std::string& path) override {
    m_lockedAtEveryStep = m_lockedAtEveryStep && m_lockDepth == 1;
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
    m_lockedAtEveryStep = m_lockedAtEveryStep && m_lockDepth == 1;
    if (m_failMove) return false;
    m_files[to] = m_files[from];
    m_files.erase(from);
    return true;
  }
  void RemoveFile(const std::string& path) override { m_files.erase(path); }

  // Device facts.
  std::string m_firstAddress = "00-11-22-33-44-55";
  std::string m_deviceAddress = "66-77-88-99-AA-BB";
  std::string m_osVersion = "windows 7 6.1";
  std::string m_cpuModel = "Example Processor 2.40GHz";
  std::string m_memory = "total 7.88 GB";
  std::string m_disk = "Serial 1:EXAMPLE0001\r\n";
  // Sealing.
  std::string m_sealedText = "U0VBTEVE";
  std::vector<std::string> m_sealedDocuments;
  // Every device read, seal and lock call, in order.
  std::vector<std::string> m_calls;
  bool m_factBuffersWereClear = true;
  // Directories.
  std::set<std::wstring> m_directories;
  std::set<std::wstring> m_refused;  // a file of that name, no access, an invalid name
  std::vector<std::wstring> m_made;
  // Files.
  std::map<std::string, std::string> m_files;
  std::set<std::string> m_blocked;  // a directory, a read-only or locked file
  std::string m_open;
  bool m_closed = false;
  bool m_failOpen = false, m_failWrite = false, m_failFlush = false, m_failClose = false,
       m_failMove = false;
  int m_lockDepth = 0;
  bool m_lockedAtEveryStep = true;

 private:
  void ReadFact(const char* name, const std::string& value, char* text, std::size_t size) {
    m_calls.push_back(name);
    for (std::size_t i = 0; i < size; ++i) {
      m_factBuffersWereClear = m_factBuffersWereClear && text[i] == 0;
    }
    std::memcpy(text, value.c_str(), value.size() + 1);
  }
};
