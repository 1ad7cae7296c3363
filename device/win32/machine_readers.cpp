// The process's and the machine's architecture, from kernel32's IsWow64Process2.
#include <windows.h>

#include "device/machine_emulation.h"
#include "device/win32/device_readers.h"

MachineAnswer ReadProcessMachines() {
  // Looked up at run time: Windows 7, 8 and 10 before version 1511 lack it, and there no
  // emulation of x64 exists.
  using IsWow64Process2Call = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
  MachineAnswer answer;
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const FARPROC address =
      kernel32 != nullptr ? GetProcAddress(kernel32, "IsWow64Process2") : nullptr;
  if (address == nullptr) return answer;
  const auto call = reinterpret_cast<IsWow64Process2Call>(reinterpret_cast<void*>(address));
  USHORT process = kMachineUnknown;
  USHORT native = kMachineUnknown;
  if (!call(GetCurrentProcess(), &process, &native)) return answer;
  answer.answered = true;
  answer.process = process;
  answer.native = native;
  return answer;
}
