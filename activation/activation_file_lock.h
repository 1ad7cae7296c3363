// The activation file lock as the machine sees it. Beside the process's own mutex, a writer
// holds a lock file in the target's folder, opened by one writer at a time and by nobody
// else meanwhile: so a computer start-up run (LocalSystem, session 0), a logon run and the
// runs of other machines on a share never write one folder at once. Its rights are the
// folder's: only an account that may make files there, and so could write the target
// itself, can take it; a user who may only read the folder cannot keep an elevated writer
// out. Plain data, so that native tests check what the Win32 store
// (activation/win32/win32_file_store.cpp) opens.
#pragma once

#include <string>

#include "activation/path_parts.h"

// The lock file's name in the target's folder. It is there only while a writer holds it:
// made when the lock is taken, gone with the writer's handle (deleted on close, also when
// the writer is killed). One name for every file of the folder: a file has many spellings
// (case, short names), its folder is one object whatever it is called.
constexpr wchar_t kActivationFileLockName[] = L"Quorvin.ActivationFile.lock";

// The lock file of the target at target, a path with "\" alone (WithBackslashes): in the
// target's folder, "S:\" and "\\server\share\" included.
inline std::wstring ActivationFileLockPath(const std::wstring& target) {
  return FolderPart(target) + L"\\" + kActivationFileLockName;
}

// How long a writer waits for another to finish: a write holds the lock for milliseconds,
// so a lock held this long belongs to a program that is stuck, and waiting on is no use.
constexpr unsigned kActivationFileLockWaitSeconds = 30;
// How often a waiting writer tries the lock file again.
constexpr unsigned kActivationFileLockRetryMilliseconds = 20;
// How long a refusal of the lock file is taken for the moment between one writer's letting
// go and its file's removal, before it counts as the lock being unavailable.
constexpr unsigned kActivationFileLockRefusedMilliseconds = 1000;
