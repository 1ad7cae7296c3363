// A DLL for the planted-DLL test: loaded into a process, it appends that process's path
// to the file NAME.dll.loaded beside itself and exports nothing. Copies of it under the
// names of the programs' system DLLs stand in for what an attacker would plant.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID reserved) {
  (void)reserved;
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t marker[MAX_PATH + 16];
  const DWORD length = GetModuleFileNameW(self, marker, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  lstrcpyW(marker + length, L".loaded");
  char program[MAX_PATH * 3 + 2];
  wchar_t wide[MAX_PATH];
  const DWORD wideLength = GetModuleFileNameW(NULL, wide, MAX_PATH);
  int bytes =
      WideCharToMultiByte(CP_UTF8, 0, wide, (int)wideLength, program, MAX_PATH * 3, NULL, NULL);
  program[bytes++] = '\n';
  const HANDLE file = CreateFileW(marker, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, program, (DWORD)bytes, &written, NULL);
    CloseHandle(file);
  }
  return TRUE;
}
