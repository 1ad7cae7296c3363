// The stack protector's guard and its failure, in place of libssp's. Code built with
// -fstack-protector-strong copies __stack_chk_guard into each protected frame and calls
// __stack_chk_fail when the copy has changed on return. libssp sets the guard from a
// cryptographic provider, which loads several DLLs at every start (about 100 ms under
// wine). This takes the guard from RtlGenRandom (advapi32's SystemFunction036, which the
// programs load anyway) and from the processor's RDRAND where it has one, mixed with the
// clock and the ids: a process that can read every one of those still cannot compute it.
#include "hardening/stack_guard.h"

#include <cpuid.h>
#include <windows.h>

uintptr_t __stack_chk_guard;
unsigned g_stackGuardSources;

// The instruction behind the platform's __fastfail: Windows ends the process at once, runs
// none of its handlers, and Error Reporting records the code.
__attribute__((noreturn)) static void FastFail(unsigned code) {
  __asm__ volatile("int $0x29" : : "c"(code) : "memory");
  __builtin_unreachable();
}

// A 64-bit finaliser: every input bit reaches every output bit.
static uint64_t Mix(uint64_t value) {
  value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
  value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
  return value ^ (value >> 31);
}

typedef BOOLEAN(WINAPI* RtlGenRandomCall)(PVOID, ULONG);

// By name at run time, after the start-up step has limited the DLL search to System32: on
// Windows the export forwards to cryptbase.dll, which is not on the KnownDLLs list, and an
// import-table entry would load it before any rule is set.
static int ReadRtlGenRandom(uint64_t* bits) {
  HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
  if (advapi == NULL) advapi = LoadLibraryW(L"advapi32.dll");  // on KnownDLLs
  if (advapi == NULL) return 0;
  const RtlGenRandomCall generate =
      (RtlGenRandomCall)(void*)GetProcAddress(advapi, "SystemFunction036");
  return generate != NULL && generate(bits, sizeof *bits);
}

// RDRAND may report a transient failure; ten tries is what the processor makers advise.
// Some processors have returned all ones after a resume while reporting success.
__attribute__((target("rdrnd"))) static int ReadRdrand(uint64_t* bits) {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || !(ecx & bit_RDRND)) return 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    unsigned long long value;
    if (__builtin_ia32_rdrand64_step(&value) && value != ~0ull) {
      *bits = value;
      return 1;
    }
  }
  return 0;
}

uint64_t MakeStackGuard(const StackGuardClues* clues, unsigned sources, unsigned* answered) {
  uint64_t guard = Mix(clues->time);
  guard = Mix(guard ^ clues->counter);
  guard = Mix(guard ^ clues->ids);
  guard = Mix(guard ^ clues->stack);
  *answered = 0;
  uint64_t bits = 0;
  if ((sources & kGuardFromRtlGenRandom) && ReadRtlGenRandom(&bits)) {
    guard = Mix(guard ^ bits);
    *answered |= kGuardFromRtlGenRandom;
  }
  if ((sources & kGuardFromRdrand) && ReadRdrand(&bits)) {
    guard = Mix(guard ^ bits);
    *answered |= kGuardFromRdrand;
  }
  // A zero low byte, as glibc's guard has: a string copy running over the frame cannot
  // write the guard's first byte back.
  guard &= ~(uint64_t)0xFF;
  if (guard == 0) guard = 0x2B992DDFA2324900ull;
  return guard;
}

void SetStackGuard(void) {
  StackGuardClues clues;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  clues.time = ((uint64_t)now.dwHighDateTime << 32) | now.dwLowDateTime;
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  clues.counter = (uint64_t)counter.QuadPart;
  clues.ids = (uint64_t)GetCurrentProcessId() << 32 | GetCurrentThreadId();
  clues.stack = (uint64_t)(uintptr_t)&now;
  unsigned answered = 0;
  const uint64_t guard =
      MakeStackGuard(&clues, kGuardFromRtlGenRandom | kGuardFromRdrand, &answered);
  // A guard from the clues alone is one another process could compute: run nothing with it.
  if (answered == 0) FastFail(FAST_FAIL_GS_COOKIE_INIT);
  __stack_chk_guard = (uintptr_t)guard;
  g_stackGuardSources = answered;
}

// A frame's copy no longer matches: its return address may be overwritten. Say so on the
// error stream, then end the process at once through __fastfail, with the code Windows
// gives a stack buffer overrun (0xC0000409); nothing of the program's runs (no handlers,
// no atexit functions).
__attribute__((noreturn)) void __stack_chk_fail(void) {
  static const char kMessage[] = "stack buffer overrun detected: the program is ended\r\n";
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  if (error != NULL && error != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(error, kMessage, sizeof kMessage - 1, &written, NULL);
  }
  FastFail(FAST_FAIL_STACK_COOKIE_CHECK_FAILURE);
}
