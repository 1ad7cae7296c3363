#pragma once
// The reader confines itself once its keys and inputs are open and before it parses a byte
// of an upload: no new privileges, Landlock (as far as the kernel's ABI goes) and a seccomp
// allow-list that kills the process for anything else (no exec, no sockets, no ptrace, no
// file opened for writing). Linux only: the Windows build and the sanitizer and fuzz builds
// (whose runtimes need calls the filter forbids) have no sandbox.

#include <string>
#include <vector>

// What the confined reader may still read; nothing else is opened by path afterwards.
struct SandboxPlan {
  std::vector<std::string> folders;  // read-only beneath each (the folders given)
  std::vector<std::string> files;    // read-only, each file alone (the files given)
  // Read-only everywhere: a list of files names them only as it is read.
  bool readAnywhere = false;
};

enum class SandboxOutcome {
  kConfined,        // no new privileges, Landlock and seccomp
  kSeccompOnly,     // the kernel has no Landlock (or it is turned off): seccomp alone
  kNotBuilt,        // this build has no sandbox (Windows, sanitizers, fuzzing)
  kSeccompRefused,  // the filter could not be loaded; *fault says why
};

// Confines the calling process and every thread it will start (call it before starting
// any). A folder or file of plan that cannot be opened gets no rule and stays unreadable.
// Gives the outcome; *fault (for kSeccompRefused) says what failed.
SandboxOutcome ConfineReader(const SandboxPlan& plan, std::string* fault);

// The Landlock ABI the kernel offers, 0 when none (or not Linux).
int LandlockAbiVersion();
