// Times a window program's start under wine, for bench/window_floor.sh: starts PROGRAM,
// prints the microseconds until a visible dialog of that process is on the screen, then
// closes it and waits for the program to end.
// Usage: window_start.exe PROGRAM
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

struct Search {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK FindVisibleDialog(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<Search*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[16] = {};
  GetClassNameW(window, className, 16);
  if (owner != search->processId || !IsWindowVisible(window) ||
      std::wstring(className) != L"#32770") {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 64;
  std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  LARGE_INTEGER frequency, start, shown;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return 2;
  }
  Search search = {process.dwProcessId, nullptr};
  // A minute at most; the dialog appears within a second or two.
  for (int i = 0; i < 60000 && !search.found; ++i) {
    EnumWindows(FindVisibleDialog, reinterpret_cast<LPARAM>(&search));
    if (!search.found) {
      if (WaitForSingleObject(process.hProcess, 1) == WAIT_OBJECT_0) return 3;
    }
  }
  QueryPerformanceCounter(&shown);
  int status = 0;
  if (!search.found) {
    status = 4;
  } else {
    PostMessageW(search.found, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0) status = 5;
  }
  if (status != 0) TerminateProcess(process.hProcess, 1);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (status == 0) {
    std::printf("%lld\n", (shown.QuadPart - start.QuadPart) * 1000000 / frequency.QuadPart);
  }
  return status;
}
