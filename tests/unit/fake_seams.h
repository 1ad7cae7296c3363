// In-memory seams for the tests of the pipeline and its output steps: fixed device facts,
// a recording sealer, and a file store with directories as a set of paths and files as a
// map of path to content. All three write to one call log, so that a test sees the order
// across them. Each output step can be made to fail; writes land in the file at once, so
// a failing step shows what it left behind.
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "activation/device_facts.h"
#include "activation/file_store.h"
#include "activation/path_parts.h"
#include "activation/sealer.h"

using CallLog = std::vector<std::string>;

class CFakeDeviceFacts : public CDeviceFacts {
 public:
  explicit CFakeDeviceFacts(CallLog& calls) : m_calls(calls) {}

  void ReadFirstMacAddress(char (&text)[kMacAddressTextSize]) override {
    ReadFact("first address", m_firstAddress, text);
  }
  void ReadDeviceMacAddress(char (&text)[kMacAddressTextSize]) override {
    ReadFact("device address", m_deviceAddress, text);
  }
  void ReadOsVersionText(char (&text)[kOsVersionTextSize]) override {
    ReadFact("os", m_osVersion, text);
  }
  void ReadCpuModelText(char (&text)[kCpuModelTextSize]) override {
    ReadFact("cpu", m_cpuModel, text);
  }
  void ReadMemoryText(char (&text)[kMemoryTextSize]) override {
    ReadFact("memory", m_memory, text);
  }
  void ReadDiskText(char (&text)[kDiskTextSize]) override { ReadFact("disk", m_disk, text); }

  std::string m_firstAddress = "00-11-22-33-44-55";
  std::string m_deviceAddress = "66-77-88-99-AA-BB";
  std::string m_osVersion = "windows 7 6.1";
  std::string m_cpuModel = "Example Processor 2.40GHz";
  std::string m_memory = "total 7.88 GB";
  std::string m_disk = "Serial 1:EXAMPLE0001\r\n";
  bool m_buffersWereClear = true;

 private:
  template <std::size_t kSize>
  void ReadFact(const char* name, const std::string& value, char (&text)[kSize]) {
    m_calls.push_back(name);
    for (const char c : text) m_buffersWereClear = m_buffersWereClear && c == 0;
    // The readers append to what the buffer holds; a value too long for it is cut.
    std::strncat(text, value.c_str(), kSize - 1);
  }

  CallLog& m_calls;
};

class CFakeSealer : public CDocumentSealer {
 public:
  explicit CFakeSealer(CallLog& calls) : m_calls(calls) {}

  void Seal(const char* documentText, char (&sealedText)[kSealedTextSize]) override {
    m_calls.push_back("seal");
    m_sealedDocuments.push_back(documentText);
    std::strcpy(sealedText, m_sealedText.c_str());
  }

  std::string m_sealedText = "U0VBTEVE";
  std::vector<std::string> m_sealedDocuments;

 private:
  CallLog& m_calls;
};

class CFakeFileStore : public CActivationFileStore {
 public:
  explicit CFakeFileStore(CallLog& calls) : m_calls(calls) {}

  // A code page of ASCII only: everything else becomes "?".
  std::string PathToNarrow(const std::wstring& wide) override {
    m_calls.push_back("to narrow");
    std::string narrow;
    for (const wchar_t c : wide) narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
  }
  std::wstring PathToWide(const char* narrow) override {
    m_calls.push_back("to wide");
    return std::wstring(narrow, narrow + std::strlen(narrow));
  }

  bool IsElevated() override {
    m_calls.push_back("elevated");
    return m_elevated;
  }
  HeldEntry HoldExisting(const std::wstring& path) override {
    m_calls.push_back("hold");
    if (m_links.count(path) > 0) return HeldEntry::kLink;
    if (m_unchecked.count(path) > 0) return HeldEntry::kUnchecked;
    const std::string narrow(path.begin(), path.end());
    if (m_directories.count(path) == 0 && m_files.count(narrow) == 0) return HeldEntry::kMissing;
    if (m_directories.count(path) > 0) m_held.push_back(path);  // files are not held
    return HeldEntry::kPlain;
  }
  void ReleaseHeld() override {
    m_calls.push_back("release");
    m_released = m_held;
    m_held.clear();
  }

  bool IsExistingDirectory(const std::wstring& path) override {
    m_calls.push_back("is directory");
    return m_directories.count(path) > 0;
  }
  bool MakeDirectory(const std::wstring& path) override {
    m_calls.push_back("make directory");
    m_made.push_back(path);
    // Another writer made it between the question and this call.
    if (m_madeMeanwhile.count(path) > 0) {
      m_directories.insert(path);
      return false;
    }
    if (m_refused.count(path) > 0) return false;
    m_directories.insert(path);
    // Another account puts a link in its place as soon as it is made.
    if (m_linkedOnceMade.count(path) > 0) m_links.insert(path);
    return true;
  }

  ActivationLockResult LockActivationFile(const std::string& path) override {
    m_calls.push_back("lock");
    m_lockedPaths.push_back(path);
    if (m_lockResult == ActivationLockResult::kHeld) ++m_lockDepth;
    return m_lockResult;
  }
  void UnlockActivationFile() override {
    m_calls.push_back("unlock");
    --m_lockDepth;
  }
  bool AreLongPathsEnabled() override {
    m_calls.push_back("long paths");
    return m_longPaths;
  }
  bool CanReplaceFile(const std::string& path) override {
    Step("can replace");
    return m_blocked.count(path) == 0;
  }
  std::string TemporaryNameBeside(const std::string& path) override {
    m_calls.push_back("temporary name");
    return path + m_temporarySuffix;
  }
  void RemoveStaleTemporaries(const std::string& path) override {
    Step("remove stale");
    const std::wstring folder = FolderPart(std::wstring(path.begin(), path.end()));
    for (auto file = m_files.begin(); file != m_files.end();) {
      const std::wstring name(file->first.begin(), file->first.end());
      unsigned long writer = 0;
      const bool stale = FolderPart(name) == folder &&
                         ParseTemporaryName(NamePart(name), &writer) &&
                         m_runningWriters.count(writer) == 0;
      file = stale ? m_files.erase(file) : std::next(file);
    }
  }
  std::unique_ptr<CActivationFile> OpenNewFile(const std::string& path) override {
    Step("open");
    if (m_failOpen || m_files.count(path) > 0) return nullptr;
    m_files[path].clear();
    return std::make_unique<CFile>(*this, path);
  }
  bool MoveReplacing(const std::string& from, const std::string& to) override {
    Step("move");
    if (m_failMove) return false;
    m_files[to] = m_files[from];
    m_files.erase(from);
    return true;
  }
  void RemoveFile(const std::string& path) override {
    Step("remove");
    m_files.erase(path);
  }

  // Directories.
  std::set<std::wstring> m_directories;
  std::set<std::wstring> m_refused;        // a file of that name, no access, an invalid name
  std::set<std::wstring> m_madeMeanwhile;  // made by another writer just before this one
  std::vector<std::wstring> m_made;        // every make asked for, in order
  // Links, for an elevated run.
  bool m_elevated = false;
  std::set<std::wstring> m_links;           // junctions, symbolic links, mount points
  std::set<std::wstring> m_unchecked;       // there, but not to be looked at
  std::set<std::wstring> m_linkedOnceMade;  // become links right after this writer made them
  std::vector<std::wstring> m_held;         // held now, in the order of holding
  std::vector<std::wstring> m_released;     // what the last release let go of
  // Files.
  std::set<unsigned long> m_runningWriters;  // whose temporary files are not stale
  std::string m_temporarySuffix = ".tmp";
  std::map<std::string, std::string> m_files;
  std::set<std::string> m_blocked;  // a directory, a read-only or locked file
  bool m_opened = false;
  bool m_closed = false;
  bool m_failOpen = false, m_failWrite = false, m_failFlush = false, m_failClose = false,
       m_failMove = false;
  ActivationLockResult m_lockResult = ActivationLockResult::kHeld;  // what every wait ends in
  std::vector<std::string> m_lockedPaths;                           // each wait's target
  bool m_longPaths = false;
  int m_lockDepth = 0;
  bool m_lockedAtEveryStep = true;

 private:
  class CFile : public CActivationFile {
   public:
    CFile(CFakeFileStore& store, std::string path) : m_store(store), m_path(std::move(path)) {
      m_store.m_opened = true;
    }
    bool Write(const char* data, std::size_t size) override {
      m_store.Step("write");
      // A full disk takes part of the text.
      m_store.m_files[m_path].append(data, m_store.m_failWrite ? size / 2 : size);
      return !m_store.m_failWrite;
    }
    bool Flush() override {
      m_store.Step("flush");
      return !m_store.m_failFlush;
    }
    bool Close() override {
      m_store.Step("close");
      m_store.m_closed = true;
      return !m_store.m_failClose;
    }

   private:
    CFakeFileStore& m_store;
    std::string m_path;
  };

  // A step of the write, which belongs under the lock.
  void Step(const char* name) {
    m_calls.push_back(name);
    m_lockedAtEveryStep = m_lockedAtEveryStep && m_lockDepth == 1;
  }

  CallLog& m_calls;
};
