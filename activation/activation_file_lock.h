// The activation file lock as the machine sees it: one named mutex that every Quorvin
// program of every logon session waits on, so that a computer start-up run (LocalSystem,
// session 0) and a logon run (the user's session) never write at once. Plain data, so that
// native tests check what the Win32 store (activation/win32/win32_file_store.cpp) makes.
#pragma once

// In the machine's namespace: a Local\ name would be one mutex per session.
constexpr wchar_t kActivationFileLockName[] = L"Global\\Quorvin.ActivationFile";

// What each program opens the mutex with: SYNCHRONIZE (0x00100000) to wait on it and
// MUTEX_MODIFY_STATE (0x0001) to release it. Nothing more, so that the descriptor below
// need grant the other accounts nothing more.
constexpr unsigned long kActivationFileLockAccess = 0x00100001;

// The mutex's own security descriptor, in SDDL, given when it is made: the creator's
// default would let only the creator's account (and LocalSystem) open it. A protected
// DACL: LocalSystem and the Administrators have full control; every authenticated account
// (each user who logs on, and the services' own accounts) may wait on it and release it.
constexpr wchar_t kActivationFileLockDescriptor[] =
    L"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;0x00100001;;;AU)";

// How long a writer waits for another to finish: a write holds the lock for milliseconds,
// so a lock held this long belongs to a program that is stuck, and waiting on is no use.
constexpr unsigned kActivationFileLockWaitSeconds = 30;
