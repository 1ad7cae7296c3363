#pragma once
// The reader's confinement. On Linux the reader runs as two processes (key_process.h): the
// parser, which reads, decodes, parses and checks uploads and writes the lines, and the key
// holder, which holds the private keys (or the token's session) and does nothing but the
// private operation on the blocks handed to it. Each confines itself once what it needs is
// open, before the parser reads a byte of an upload: no new privileges, Landlock (as far as
// the kernel's ABI goes; a failing step refuses the run) and a seccomp allow-list whose
// argument rules are the table in sandbox_linux.cpp. Linux only: the Windows build and the
// sanitizer and fuzz builds (whose runtimes need calls the filter forbids) have no sandbox.

#include <string>
#include <vector>

// What a confined process may still read; nothing else is opened by path afterwards. Made
// by the policy (read_policy.h), nowhere else.
struct SandboxPlan {
  std::vector<std::string> folders;  // read-only beneath each (the folders given)
  std::vector<std::string> files;    // read-only, each file alone (the files given)
  // Read-only everywhere: a list of files names them only as it is read; a token's module
  // reads its own files at every operation.
  bool readAnywhere = false;
  // False for the key holder of a file key: no open at all, whatever the path.
  bool opens = true;
};

enum class SandboxOutcome {
  kConfined,     // no new privileges, Landlock and seccomp
  kSeccompOnly,  // the kernel has no Landlock (or it is turned off): seccomp alone
  kNotBuilt,     // this build has no sandbox (Windows, sanitizers, fuzzing)
  kRefused,      // a step failed; *fault names it
};

// The first things main does, before it opens anything: the process cannot be dumped
// (no core file, no ptrace nor /proc/PID/mem by its user) and the descriptors it inherited
// above standard error are noted, to be closed when it confines itself. A no-op where
// there is no sandbox to build (Windows).
void HardenProcessStart();

// Confines the calling process and every thread it will start. It must be the only thread
// (a thread started earlier, a token module's, would escape Landlock): otherwise kRefused.
// The descriptors noted by HardenProcessStart are closed first. A folder or file of plan
// that cannot be opened gets no rule and stays unreadable. Gives the outcome; *fault (for
// kRefused) names the step that failed and why.
SandboxOutcome ConfineReader(const SandboxPlan& plan, std::string* fault);

// What the confinement of this process holds, for --verbose, after kConfined or
// kSeccompOnly: "no new privileges, Landlock ABI 7 (...), seccomp (...)".
std::string DescribeConfinement();

// The Landlock ABI the kernel offers, 0 when none (or not Linux).
int LandlockAbiVersion();

// The Landlock steps, for a test to make one fail as a kernel might.
enum class LandlockStep { kNone, kCreateRuleset, kAddRule, kRestrictSelf };
void FailLandlockStepForTesting(LandlockStep step);

// One argument rule of the filter: the call it governs and what it lets through. Every
// call with such a rule is refused (the process killed) when no row of its own lets the
// call's arguments through.
struct SandboxArgumentRule {
  const char* call;
  const char* allows;
};
// The rows, in the filter's order (empty where there is no sandbox).
std::vector<SandboxArgumentRule> SandboxArgumentRules();
