// Builds without a sandbox: Windows, and the sanitizer and fuzz builds, whose runtimes need
// calls (ptrace, clone3, reading /proc) that the Linux filter forbids.
#include "reader/confinement/sandbox.h"

#if defined(__linux__)
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

void HardenProcessStart() {
#if defined(__linux__)
  // Even unconfined, no core file and no ptrace by the user: the key is in memory.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

SandboxOutcome ConfineReader(const SandboxPlan&, std::string*) { return SandboxOutcome::kNotBuilt; }

std::string DescribeConfinement() { return std::string(); }

int LandlockAbiVersion() { return 0; }

void FailLandlockStepForTesting(LandlockStep) {}

std::vector<SandboxArgumentRule> SandboxArgumentRules() { return {}; }
