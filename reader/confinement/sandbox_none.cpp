// Builds without a sandbox: Windows, and the sanitizer and fuzz builds, whose runtimes need
// calls (ptrace, clone3, reading /proc) that the Linux filter forbids.
#include "reader/confinement/sandbox.h"

SandboxOutcome ConfineReader(const SandboxPlan&, std::string*) { return SandboxOutcome::kNotBuilt; }

int LandlockAbiVersion() { return 0; }
