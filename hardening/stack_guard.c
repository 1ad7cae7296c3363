// The stack protector's guard and its failure, in place of libssp's. Code built with
// -fstack-protector-strong copies __stack_chk_guard into each protected frame and calls
// __stack_chk_fail when the copy has changed on return. libssp sets the guard from the
// system's cryptographic provider, which loads several DLLs at every start (about 100 ms
// under wine). This sets it as the platform's compiler sets its security cookie: from the
// clock, the performance counter, the process and thread ids and a stack address, mixed,
// in a constructor that runs before the C++ static initialisation. That needs no DLL
// beyond kernel32 and takes microseconds.
#include <stdint.h>
#include <windows.h>

uintptr_t __stack_chk_guard;

// A 64-bit finaliser: every input bit reaches every output bit.
static uint64_t Mix(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

// Priority 101, the first that programs may use: before any C++ static object, whose
// frames would otherwise hold a copy of the old guard. The frames below this one are the
// runtime's start-up code, which is not protected.
__attribute__((constructor(101))) static void SetStackGuard(void) {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  uint64_t guard = Mix(((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime);
  guard = Mix(guard ^ (uint64_t)counter.QuadPart);
  guard = Mix(guard ^ ((uint64_t)GetCurrentProcessId() << 32 | GetCurrentThreadId()));
  guard = Mix(guard ^ (uint64_t)(uintptr_t)&now);  // where the stack lies
  // A zero low byte, as glibc's guard has: a string copy running over the frame cannot
  // write the guard's first byte back.
  guard &= ~(uint64_t)0xFF;
  if (guard == 0) guard = 0x2B992DDFA2324900ull;
  __stack_chk_guard = (uintptr_t)guard;
}

// A frame's copy no longer matches: its return address may be overwritten. End the
// process at once, with the code Windows gives a stack buffer overrun; run nothing of
// the program's (no handlers, no atexit functions).
__attribute__((noreturn)) void __stack_chk_fail(void) {
  static const char kMessage[] = "stack buffer overrun detected: the program is ended\r\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != NULL && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(error, kMessage, sizeof kMessage - 1, &written, NULL);
  }
  TerminateProcess(GetCurrentProcess(), STATUS_STACK_BUFFER_OVERRUN);
  for (;;) __builtin_trap();
}
