// The reader's sandbox on Linux: no_new_privs, Landlock by raw system calls (Debian 12's
// headers know ABI 1 and 2; kernels offer more) and a libseccomp allow-list.
#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "reader/confinement/sandbox.h"

namespace {

// Access rights by the ABI that brought them.
constexpr std::uint64_t kFsAbi1 = (1ULL << 13) - 1;  // execute .. make_sym
constexpr std::uint64_t kFsRefer = 1ULL << 13;       // ABI 2
constexpr std::uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr std::uint64_t kNetBindAndConnectTcp = 3;   // ABI 4
constexpr std::uint64_t kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr std::uint64_t kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;

// The ruleset attribute as newer kernels take it; its size tells the kernel which fields
// are there.
struct RulesetAttributes {
  std::uint64_t handledAccessFs;
  std::uint64_t handledAccessNet;
};

int CreateRuleset(const RulesetAttributes* attributes, std::size_t size, unsigned flags) {
  return static_cast<int>(syscall(SYS_landlock_create_ruleset, attributes, size, flags));
}

// Read-only rights on path: beneath it for a folder, the file alone otherwise. False when
// it cannot be opened or the kernel refuses the rule; the path then stays unreadable.
bool AddReadRule(int ruleset, const std::string& path, bool folder) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return false;
  landlock_path_beneath_attr rule{};
  rule.allowed_access = folder ? kReadFile | kReadDir : kReadFile;
  rule.parent_fd = fd;
  const bool added =
      syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  close(fd);
  return added;
}

// False when the kernel has no Landlock to give.
bool RestrictFiles(const SandboxPlan& plan) {
  const int abi = LandlockAbiVersion();
  if (abi <= 0) return false;
  RulesetAttributes attributes{kFsAbi1, 0};
  if (abi >= 2) attributes.handledAccessFs |= kFsRefer;
  if (abi >= 3) attributes.handledAccessFs |= kFsTruncate;
  if (abi >= 5) attributes.handledAccessFs |= kFsIoctlDev;
  std::size_t size = sizeof attributes.handledAccessFs;
  if (abi >= 4) {
    attributes.handledAccessNet = kNetBindAndConnectTcp;
    size = sizeof attributes;
  }
  const int ruleset = CreateRuleset(&attributes, size, 0);
  if (ruleset < 0) return false;
  if (plan.readAnywhere) AddReadRule(ruleset, "/", true);
  for (const std::string& folder : plan.folders) AddReadRule(ruleset, folder, true);
  for (const std::string& file : plan.files) {
    // A folder among the files (as "-" is not one) still reads as a folder.
    AddReadRule(ruleset, file, false) || AddReadRule(ruleset, file, true);
  }
  const bool restricted = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
  close(ruleset);
  return restricted;
}

// Calls the reader makes after it is confined: reading and writing open descriptors,
// listing folders, memory, threads, time and randomness. Names the running architecture
// does not have are passed over.
const char* const kAllowedCalls[] = {"read",
                                     "readv",
                                     "pread64",
                                     "write",
                                     "writev",
                                     "close",
                                     "fstat",
                                     "newfstatat",
                                     "stat",
                                     "lstat",
                                     "statx",
                                     "lseek",
                                     "getdents64",
                                     "fcntl",
                                     "flock",
                                     "mmap",
                                     "munmap",
                                     "mremap",
                                     "mprotect",
                                     "madvise",
                                     "brk",
                                     "futex",
                                     "set_robust_list",
                                     "rseq",
                                     "rt_sigprocmask",
                                     "rt_sigreturn",
                                     "rt_sigaction",
                                     "sigaltstack",
                                     "exit",
                                     "exit_group",
                                     "gettid",
                                     "getpid",
                                     "getrandom",
                                     "clock_gettime",
                                     "clock_nanosleep",
                                     "nanosleep",
                                     "sched_yield",
                                     "sched_getaffinity",
                                     "getuid",
                                     "geteuid",
                                     "getgid",
                                     "getegid",
                                     "restart_syscall"};

// glibc tries these first and falls back to older calls on ENOSYS.
const char* const kCallsToFallBackFrom[] = {"clone3", "openat2", "faccessat2"};

// The flags of every open made once confined: the reader's inputs (input_file.cpp: never
// waited on, folder entries not followed), folder listings and the C library's own reads.
// Any other bit ends the process: writing, creating, truncating, appending, O_TMPFILE
// (whose own bit comes with O_DIRECTORY), O_PATH and the rest.
constexpr scmp_datum_t kReadingOpenFlags =
    O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_DIRECTORY | O_NOCTTY | O_LARGEFILE;
constexpr scmp_datum_t kOtherOpenFlags = ~kReadingOpenFlags & 0xFFFFFFFFu;

bool AddRule(scmp_filter_ctx filter, std::uint32_t action, const char* name) {
  const int call = seccomp_syscall_resolve_name(name);
  return call == __NR_SCMP_ERROR || seccomp_rule_add(filter, action, call, 0) == 0;
}

bool BuildFilter(scmp_filter_ctx filter) {
  for (const char* name : kAllowedCalls) {
    if (!AddRule(filter, SCMP_ACT_ALLOW, name)) return false;
  }
  for (const char* name : kCallsToFallBackFrom) {
    if (!AddRule(filter, SCMP_ACT_ERRNO(ENOSYS), name)) return false;
  }
  const int clone = seccomp_syscall_resolve_name("clone");
  const int open = seccomp_syscall_resolve_name("open");
  const std::uint32_t allow = SCMP_ACT_ALLOW;
  // Threads only, never a new process; opens for reading only; the terminal test only;
  // the process's own abort only.
  return seccomp_rule_add(filter, allow, SCMP_SYS(openat), 1,
                          SCMP_A2(SCMP_CMP_MASKED_EQ, kOtherOpenFlags, 0)) == 0 &&
         (open == __NR_SCMP_ERROR ||
          seccomp_rule_add(filter, allow, open, 1,
                           SCMP_A1(SCMP_CMP_MASKED_EQ, kOtherOpenFlags, 0)) == 0) &&
         (clone == __NR_SCMP_ERROR ||
          seccomp_rule_add(filter, allow, clone, 1,
                           SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD)) == 0) &&
         seccomp_rule_add(filter, allow, SCMP_SYS(ioctl), 1, SCMP_A1(SCMP_CMP_EQ, TCGETS)) == 0 &&
         seccomp_rule_add(filter, allow, SCMP_SYS(tgkill), 1,
                          SCMP_A0(SCMP_CMP_EQ, static_cast<scmp_datum_t>(getpid()))) == 0;
}

// 0, or the error of the step that failed.
int LoadFilter() {
  const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (filter == nullptr) return ENOMEM;
  int error = 0;
  if (seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) != 0 || !BuildFilter(filter)) {
    error = EINVAL;
  } else {
    error = -seccomp_load(filter);
  }
  seccomp_release(filter);
  return error;
}

}  // namespace

int LandlockAbiVersion() {
  const int abi = CreateRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? abi : 0;
}

SandboxOutcome ConfineReader(const SandboxPlan& plan, std::string* fault) {
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *fault = std::string("no_new_privs cannot be set: ") + std::strerror(errno);
    return SandboxOutcome::kSeccompRefused;
  }
  const bool landlocked = RestrictFiles(plan);
  if (const int error = LoadFilter()) {
    *fault = std::string("the seccomp filter cannot be loaded: ") + std::strerror(error);
    return SandboxOutcome::kSeccompRefused;
  }
  return landlocked ? SandboxOutcome::kConfined : SandboxOutcome::kSeccompOnly;
}
