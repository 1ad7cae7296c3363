// Where one generation puts the activation file: the file system's code page, its
// directories, the activation file lock and the replacing write. The Win32 form is
// activation/win32/win32_file_store.h; tests hand in their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

// A new file opened for writing. Closing it is a step of its own, so that its result is
// seen; a file that is destroyed still open is closed and its result lost.
class CActivationFile {
 public:
  virtual ~CActivationFile() = default;
  virtual bool Write(const char* data, std::size_t size) = 0;
  virtual bool Flush() = 0;  // down to the storage device
  virtual bool Close() = 0;  // after it, Write and Flush fail
};

// What a wait for the activation file lock ended in.
enum class ActivationLockResult {
  kHeld,
  kUnavailable,  // the lock file could be neither opened nor made
  kTimedOut,     // another writer kept it past the bounded wait
};

// What a look at an existing folder or file found, for a run that follows no link.
enum class HeldEntry {
  kMissing,    // nothing there (or a name no entry can have)
  kPlain,      // a folder or file that is no link; a folder is now held
  kLink,       // a junction, symbolic link, mount point or other reparse point
  kUnchecked,  // there, but it could not be opened to look (no access, held by another)
};

class CActivationFileStore {
 public:
  virtual ~CActivationFileStore() = default;

  // True when the process runs with an administrator's or LocalSystem's rights: then its
  // write must not follow a link that another account may have made.
  virtual bool IsElevated() = 0;
  // Looks at what path names without following it if it is a link. An existing folder
  // that is no link stays open until ReleaseHeld, so that it cannot be renamed, removed
  // or replaced by a link meanwhile; a file is not held (the replace renames over it and
  // follows nothing there).
  virtual HeldEntry HoldExisting(const std::wstring& path) = 0;
  virtual void ReleaseHeld() = 0;

  // A path between UTF-16 and the narrow code page in which the file system reads narrow
  // names, both ways: a character that code page lacks, or holds only a look-alike of,
  // becomes its default character. Empty when the conversion yields nothing.
  virtual std::string PathToNarrow(const std::wstring& wide) = 0;
  virtual std::wstring PathToWide(const char* narrow) = 0;

  // Directories, by UTF-16 path.
  virtual bool IsExistingDirectory(const std::wstring& path) = 0;
  virtual bool MakeDirectory(const std::wstring& path) = 0;  // default security

  // Serialises the writers of the activation file at path (narrow), in this process and in
  // the other sessions', accounts' and machines' processes (activation_file_lock.h); not
  // recursive. The target's folder exists. Waits a bounded time; only a kHeld lock is to be
  // unlocked.
  virtual ActivationLockResult LockActivationFile(const std::string& path) = 0;
  virtual void UnlockActivationFile() = 0;

  // True when the file calls take names over MAX_PATH: the system allows long paths and
  // the program declares that it handles them.
  virtual bool AreLongPathsEnabled() = 0;

  // Files, by narrow path.
  // False when the path names something that may not be replaced: a directory, a
  // read-only or locked file, an invalid name. True when it is free or a plain file.
  virtual bool CanReplaceFile(const std::string& path) = 0;
  // The name beside path that this process writes path's content to before the replace:
  // the same for the same path, and no other process's.
  virtual std::string TemporaryNameBeside(const std::string& path) = 0;
  // Removes the temporary files beside path (in its folder) that writers which no longer
  // run left behind. Called under the activation file lock.
  virtual void RemoveStaleTemporaries(const std::string& path) = 0;
  // Creates path, binary, where nothing of that name is (not even a link); null when it
  // cannot.
  virtual std::unique_ptr<CActivationFile> OpenNewFile(const std::string& path) = 0;
  // Puts from in the place of to, replacing a file there, and waits until it is on disk.
  virtual bool MoveReplacing(const std::string& from, const std::string& to) = 0;
  virtual void RemoveFile(const std::string& path) = 0;
};
