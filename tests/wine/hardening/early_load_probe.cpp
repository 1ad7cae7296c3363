// A program whose first C++ static object loads iphlpapi.dll by name, as a static object
// of the programs might, and prints the path of the module it got:
//   early_load_probe.exe   prints "loaded PATH" or "not loaded"
// Built twice: with the programs' start-up step, and without (the positive control).
#include <windows.h>

#include <cstdio>

namespace {

struct CEarlyLoad {
  CEarlyLoad() : module(LoadLibraryW(L"iphlpapi.dll")) {}
  HMODULE module;
};
CEarlyLoad g_early __attribute__((init_priority(101)));

}  // namespace

int main() {
  if (g_early.module == nullptr) {
    std::printf("not loaded\n");
    return 1;
  }
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(g_early.module, path, MAX_PATH);
  std::printf("loaded %.*s\n", static_cast<int>(length), path);
  return 0;
}
