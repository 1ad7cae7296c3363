// CActivationFileStore on Win32: files by their narrow path read in the file system's code
// page, directories by UTF-16 path, both through the UTF-16 calls and the C runtime; the
// lock as a process mutex and a lock file in the target's folder
// (activation/activation_file_lock.h).
#pragma once

#include <utility>
#include <vector>

#include "activation/file_store.h"

class CWin32FileStore : public CActivationFileStore {
 public:
  CWin32FileStore() = default;
  ~CWin32FileStore() override { ReleaseHeld(); }
  CWin32FileStore(const CWin32FileStore&) = delete;
  CWin32FileStore& operator=(const CWin32FileStore&) = delete;

  bool IsElevated() override;
  HeldEntry HoldExisting(const std::wstring& path) override;
  void ReleaseHeld() override;
  std::string PathToNarrow(const std::wstring& wide) override;
  std::wstring PathToWide(const char* narrow) override;
  bool IsExistingDirectory(const std::wstring& path) override;
  bool MakeDirectory(const std::wstring& path) override;
  ActivationLockResult LockActivationFile(const std::string& path) override;
  void UnlockActivationFile() override;
  bool AreLongPathsEnabled() override;
  bool CanReplaceFile(const std::string& path) override;
  std::string TemporaryNameBeside(const std::string& path) override;
  void RemoveStaleTemporaries(const std::string& path) override;
  std::unique_ptr<CActivationFile> OpenNewFile(const std::string& path) override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;

 private:
  // The folder that HoldExisting keeps open by that path, or null. The write of an elevated
  // run opens and renames its files relative to it, by handle, never through the path.
  void* HeldFolder(const std::wstring& folder) const;
  // Removes the file name names: by the handle of its held folder when there is one.
  void RemoveWide(const std::wstring& name);

  std::vector<std::pair<std::wstring, void*>> m_held;  // path and handle of each held folder
  void* m_lockFile = nullptr;  // the activation file lock's file while it is held
};

// Whether path may be opened for writing now and then replaced, as the write asks, without
// creating or truncating it: 0 (ERROR_SUCCESS) when it may, else the system's error code
// (ERROR_FILE_NOT_FOUND for a missing file, ERROR_SHARING_VIOLATION for a file that another
// program keeps from writers or from being replaced).
unsigned long ProbeFileWrite(const std::wstring& path);
