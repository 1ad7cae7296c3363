// The stack guard as the programs have it (hardening/), built and linked as they are:
//   guard_probe.exe guard         prints the guard, the guard that the C runtime's first
//                                 C initialiser and the first C++ static object saw, and
//                                 the sources it was made from
//   guard_probe.exe fixed SOURCES prints a guard made from all-zero clues (no clock, no
//                                 counter, no ids, no stack) and SOURCES (a bit mask), and
//                                 the sources that answered
//   guard_probe.exe overrun TEXT  copies TEXT into an 8-byte buffer, then says "returned"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hardening/stack_guard.h"

extern "C" std::uintptr_t __stack_chk_guard;

namespace {

// Distinct from any guard (whose low byte is zero): the initialiser never ran.
constexpr std::uintptr_t kNotRun = 0x1;

std::uintptr_t g_seenByCInitializer = kNotRun;
void NoteGuardInCInitializer() { g_seenByCInitializer = __stack_chk_guard; }
// The runtime runs the .CRT$XI table before its C++ initialisers, in name order.
__attribute__((section(".CRT$XIB"), used)) void (*const g_cInitializer)() = NoteGuardInCInitializer;

struct CStaticWitness {
  CStaticWitness() : seen(__stack_chk_guard) {}
  std::uintptr_t seen;
};
// The first priority a program may give a static object.
CStaticWitness g_witness __attribute__((init_priority(101)));

// Not inlined, so that its frame and its check are its own.
__attribute__((noinline)) std::size_t CopyIntoSmallBuffer(const char* text) {
  char buffer[8];
  std::strcpy(buffer, text);
  return std::strlen(buffer);
}

unsigned long long Hex(std::uintptr_t value) { return static_cast<unsigned long long>(value); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "guard") == 0) {
    std::printf("guard %016llx c %016llx static %016llx sources %u\n", Hex(__stack_chk_guard),
                Hex(g_seenByCInitializer), Hex(g_witness.seen), g_stackGuardSources);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "fixed") == 0) {
    const StackGuardClues clues = {0, 0, 0, 0};
    unsigned answered = 0;
    const std::uint64_t guard =
        MakeStackGuard(&clues, static_cast<unsigned>(std::atoi(argv[2])), &answered);
    std::printf("guard %016llx answered %u\n", static_cast<unsigned long long>(guard), answered);
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "overrun") == 0) {
    const std::size_t length = CopyIntoSmallBuffer(argv[2]);
    std::printf("returned %zu\n", length);
    return 0;
  }
  return 64;
}
