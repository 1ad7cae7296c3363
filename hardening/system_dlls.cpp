// Windows searches the program's folder first for any DLL that is not on its KnownDLLs
// list, so a DLL of such a name planted beside the program (or in the current folder)
// would run in it. The programs import those DLLs delay-loaded and call this before the
// first of them is needed.
#include "hardening/system_dlls.h"

#include <windows.h>
// clang-format off
#include <delayimp.h>
// clang-format on

namespace {

bool g_defaultDirectoriesSet = false;

// Where SetDefaultDllDirectories is missing (Windows 7 without its 2011 loader update), a
// delay-loaded DLL is loaded by its full System32 path, its own dependencies searched from
// there. Otherwise the helper's plain load already searches System32 alone.
FARPROC WINAPI LoadDelayedFromSystem32(unsigned notification, PDelayLoadInfo info) {
  if (notification != dliNotePreLoadLibrary || g_defaultDirectoriesSet) return nullptr;
  wchar_t path[MAX_PATH];
  const UINT folder = GetSystemDirectoryW(path, MAX_PATH);
  if (folder == 0 || folder >= MAX_PATH - 1) return nullptr;
  UINT length = folder;
  path[length++] = L'\\';
  for (const char* name = info->szDll; *name != '\0'; ++name) {
    if (length + 1 >= MAX_PATH) return nullptr;
    path[length++] = static_cast<unsigned char>(*name);
  }
  path[length] = L'\0';
  return reinterpret_cast<FARPROC>(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace

// The delay-load helper asks this before each load.
extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadDelayedFromSystem32;
}

void LoadDllsFromSystem32Only() {
  using SetDefaultDllDirectoriesCall = BOOL(WINAPI*)(DWORD);
  const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesCall>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  g_defaultDirectoriesSet = setDefault != nullptr && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
  // Without it, at least the current folder leaves the search.
  if (!g_defaultDirectoriesSet) SetDllDirectoryW(L"");
}
