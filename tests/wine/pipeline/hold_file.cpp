// hold_file PATH: keeps PATH open for reading with writers shut out, as an editor or a
// backup program might, until its standard input ends. Prints "held" once it is open.
// hold_file --share-write PATH: the same, open for writing and sharing writing but not
// deleting, as a log viewer might: the file may be written but not replaced.
// hold_file --activation-lock PATH: holds the activation file lock of the file PATH (its
// folder exists), taken as the programs take it, until its standard input ends. Prints
// "held" once it has it, or "not held" and exits 1.
// hold_file --machine-mutex: owns a mutex of the machine's namespace by the name the
// programs once waited on, made first with a descriptor of its own, as any logged-on user
// could, until its standard input ends; prints "held". No writer may wait on it.
#include <windows.h>
// After windows.h, whose types it uses.
#include <sddl.h>

#include <cstdio>
#include <cwchar>

#include "activation/win32/code_page.h"
#include "activation/win32/win32_file_store.h"

namespace {

void WaitForEndOfInput() {
  char byte;
  DWORD read = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read > 0) {
  }
}

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wcscmp(argv[1], L"--share-write") == 0) {
    const HANDLE file =
        CreateFileW(argv[2], GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;
    Say("held");
    WaitForEndOfInput();
    CloseHandle(file);
    return 0;
  }
  if (argc == 3 && std::wcscmp(argv[1], L"--activation-lock") == 0) {
    CWin32FileStore store;
    if (store.LockActivationFile(ToFileSystemNarrow(argv[2])) != ActivationLockResult::kHeld) {
      Say("not held");
      return 1;
    }
    Say("held");
    WaitForEndOfInput();
    store.UnlockActivationFile();
    return 0;
  }
  if (argc != 2) return 2;
  if (std::wcscmp(argv[1], L"--machine-mutex") == 0) {
    // Everyone may do everything with it but its maker is the one who owns it.
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;GA;;;WD)", SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
      return 1;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, descriptor, FALSE};
    const HANDLE mutex = CreateMutexW(&attributes, TRUE, L"Global\\Quorvin.ActivationFile");
    LocalFree(descriptor);
    if (mutex == nullptr) {
      Say("not held");
      return 1;
    }
    Say("held");
    WaitForEndOfInput();
    CloseHandle(mutex);
    return 0;
  }
  const HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  Say("held");
  WaitForEndOfInput();
  CloseHandle(file);
  return 0;
}
