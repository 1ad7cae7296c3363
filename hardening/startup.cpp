// The programs' entry point. The C runtime's entry runs its own initialisers, then every
// static object's constructor, then wmain or wWinMain: anything those do would otherwise
// run before the DLL rule and with a guard that changes under its frames. So the linker
// makes this the entry (see CMakeLists.txt), and it hardens the process before it hands
// over. Built without the stack protector: its frame is live while the guard is set.
//
// What runs here runs before the C runtime and before any static object: only Win32 calls,
// no C library, no static objects of its own.
#include "hardening/startup.h"

#include <windows.h>

#include "hardening/redirection_trust.h"
#include "hardening/stack_guard.h"
#include "hardening/system_dlls.h"

// mingw-w64's entry points (crt2.o, or crt2u.o with -municode), which the linker always
// brings in.
extern "C" int mainCRTStartup();
extern "C" int WinMainCRTStartup();

namespace {

// In this order: what loads a DLL by name comes after the rule, and the guard's source
// (RtlGenRandom) is one such. Every other process-wide policy is one call here, between
// the two, so that it too holds before anything of the program runs.
void HardenProcess() {
  LoadDllsFromSystem32Only();
  TrustOnlyAdministratorsRedirections();
  SetStackGuard();
}

bool IsWindowProgram() {
  const auto* image = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
  const auto* headers = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
  return headers->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

}  // namespace

extern "C" int QuorvinStartup() {
  HardenProcess();
  // The runtime's entry for the subsystem the program was linked for: the window's tells
  // the runtime to report its errors in a message box rather than on a console.
  return IsWindowProgram() ? WinMainCRTStartup() : mainCRTStartup();
}
