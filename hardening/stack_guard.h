// The stack protector's guard: made at start-up (hardening/startup.cpp) from a source that
// no other process can read, and its failure.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What another process on the machine can learn or narrow down about this one: the clock,
// the performance counter, the process and thread ids and a stack address.
typedef struct StackGuardClues {
  uint64_t time;
  uint64_t counter;
  uint64_t ids;
  uint64_t stack;
} StackGuardClues;

// The unreadable sources, as bits of `sources` and of `*answered`.
enum { kGuardFromRtlGenRandom = 1, kGuardFromRdrand = 2 };

// The clues mixed with 64 bits from each of `sources` that answers; `*answered` gets the
// sources that did. The low byte is zero. When none answered, the value comes from the
// clues alone and must not be used as a guard.
uint64_t MakeStackGuard(const StackGuardClues* clues, unsigned sources, unsigned* answered);

// The sources the guard in use was made from (kGuardFrom... bits), for the tests to see.
extern unsigned g_stackGuardSources;

// Sets __stack_chk_guard from this process's clues and every source. Ends the process with
// __fastfail(FAST_FAIL_GS_COOKIE_INIT) when no source answers. Call it while no protected
// frame is live: only from the start-up step.
void SetStackGuard(void);

#ifdef __cplusplus
}
#endif
