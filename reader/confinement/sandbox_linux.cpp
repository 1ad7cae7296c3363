// The reader's sandbox on Linux: no_new_privs, Landlock by raw system calls (Debian 12's
// headers know ABI 1 and 2; kernels offer more) and a libseccomp allow-list.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "reader/confinement/read_policy.h"
#include "reader/confinement/sandbox.h"

namespace {

// Access rights by the ABI that brought them.
constexpr std::uint64_t kFsAbi1 = (1ULL << 13) - 1;  // execute .. make_sym
constexpr std::uint64_t kFsRefer = 1ULL << 13;       // ABI 2
constexpr std::uint64_t kFsTruncate = 1ULL << 14;    // ABI 3
constexpr std::uint64_t kFsIoctlDev = 1ULL << 15;    // ABI 5
constexpr std::uint64_t kNetBindAndConnectTcp = 3;   // ABI 4
// ABI 6: no abstract UNIX socket outside the domain, no signal to a process outside it.
constexpr std::uint64_t kScopeAbstractUnixSocket = 1ULL << 0;
constexpr std::uint64_t kScopeSignal = 1ULL << 1;
constexpr std::uint64_t kReadFile = LANDLOCK_ACCESS_FS_READ_FILE;
constexpr std::uint64_t kReadDir = LANDLOCK_ACCESS_FS_READ_DIR;

// The ruleset attribute as newer kernels take it; its size tells the kernel which fields
// are there.
struct RulesetAttributes {
  std::uint64_t handledAccessFs;
  std::uint64_t handledAccessNet;  // ABI 4
  std::uint64_t scoped;            // ABI 6
};

LandlockStep g_failingStep = LandlockStep::kNone;

// What ConfineReader found and did, for DescribeConfinement.
struct Confinement {
  int landlockAbi = 0;
  bool landlocked = false;
  std::size_t inheritedClosed = 0;
  bool opens = true;
} g_confinement;

// The descriptors above standard error that the process had at its start: inherited.
std::vector<int>& Inherited() {
  static std::vector<int> descriptors;
  return descriptors;
}

int CreateRuleset(const RulesetAttributes* attributes, std::size_t size, unsigned flags) {
  return static_cast<int>(syscall(SYS_landlock_create_ruleset, attributes, size, flags));
}

std::string StepFault(const char* step, int error) {
  return std::string("Landlock: ") + step + ": " + std::strerror(error);
}

// Read-only rights on path: beneath it for a folder, the file alone otherwise. A path that
// cannot be opened gets no rule and stays unreadable; a rule the kernel refuses is a
// failed step (*fault).
bool AddReadRule(int ruleset, const std::string& path, std::string* fault) {
  const int fd = open(path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return true;
  struct stat info;
  const bool folder = fstat(fd, &info) == 0 && S_ISDIR(info.st_mode);
  landlock_path_beneath_attr rule{};
  rule.allowed_access = folder ? kReadFile | kReadDir : kReadFile;
  rule.parent_fd = fd;
  const bool added =
      g_failingStep != LandlockStep::kAddRule &&
      syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
  const int error = g_failingStep == LandlockStep::kAddRule ? EINVAL : errno;
  close(fd);
  if (!added) *fault = StepFault(("the read rule for \"" + path + "\"").c_str(), error);
  return added;
}

// False with *fault naming the step that failed; *landlocked false when the kernel has no
// Landlock to give (abi 0), which is no failure.
bool RestrictFiles(const SandboxPlan& plan, int abi, bool* landlocked, std::string* fault) {
  *landlocked = false;
  if (abi <= 0) return true;
  RulesetAttributes attributes{kFsAbi1, 0, 0};
  if (abi >= 2) attributes.handledAccessFs |= kFsRefer;
  if (abi >= 3) attributes.handledAccessFs |= kFsTruncate;
  if (abi >= 5) attributes.handledAccessFs |= kFsIoctlDev;
  std::size_t size = sizeof attributes.handledAccessFs;
  if (abi >= 4) {
    attributes.handledAccessNet = kNetBindAndConnectTcp;
    size = offsetof(RulesetAttributes, scoped);
  }
  if (abi >= 6) {
    attributes.scoped = kScopeAbstractUnixSocket | kScopeSignal;
    size = sizeof attributes;
  }
  const int ruleset = g_failingStep == LandlockStep::kCreateRuleset
                          ? (errno = EINVAL, -1)
                          : CreateRuleset(&attributes, size, 0);
  if (ruleset < 0) {
    *fault = StepFault("the ruleset cannot be made", errno);
    return false;
  }
  bool ruled = true;
  if (plan.opens) {
    if (plan.readAnywhere) ruled = AddReadRule(ruleset, "/", fault);
    for (const std::string& folder : plan.folders)
      ruled = ruled && AddReadRule(ruleset, folder, fault);
    for (const std::string& file : plan.files) ruled = ruled && AddReadRule(ruleset, file, fault);
  }
  if (ruled) {
    const bool restricted = g_failingStep != LandlockStep::kRestrictSelf &&
                            syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    if (!restricted) {
      *fault = StepFault("the process cannot be restricted",
                         g_failingStep == LandlockStep::kRestrictSelf ? EPERM : errno);
    }
    ruled = restricted;
  }
  close(ruleset);
  *landlocked = ruled;
  return ruled;
}

// Calls the reader makes after it is confined: reading and writing open descriptors,
// listing folders, memory, threads, time and randomness. Names the running architecture
// does not have are passed over. The calls with argument rules are in kArgumentRules.
const char* const kAllowedCalls[] = {
    "read", "readv", "pread64", "write", "writev", "close", "fstat", "newfstatat", "stat", "lstat",
    "statx", "lseek", "getdents64", "flock", "munmap", "mremap", "madvise", "brk", "futex",
    "set_robust_list", "rseq", "rt_sigprocmask", "rt_sigreturn", "rt_sigaction", "sigaltstack",
    "exit", "exit_group", "gettid", "getpid", "getrandom", "clock_gettime", "clock_nanosleep",
    "nanosleep", "sched_yield", "sched_getaffinity", "getuid", "geteuid", "getgid", "getegid",
    "restart_syscall",
    // The parser waits for its key holder at the end; it can start no other child.
    "wait4"};

// Refused with an error rather than the end of the run: glibc tries the first three and
// falls back to older calls on ENOSYS; a library may try a socket (syslog() does, a token
// module logging an error) and must go on without it.
struct ErrnoCall {
  const char* name;
  int error;
};
const ErrnoCall kErrnoCalls[] = {{"clone3", ENOSYS},
                                 {"openat2", ENOSYS},
                                 {"faccessat2", ENOSYS},
                                 {"socket", EACCES},
                                 {"connect", EACCES}};

// The flags glibc's pthread_create gives clone: a thread and nothing else.
constexpr scmp_datum_t kThreadCloneFlags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM |
                                           CLONE_SIGHAND | CLONE_THREAD | CLONE_SETTLS |
                                           CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID;
constexpr scmp_datum_t kNotReadWrite = ~static_cast<scmp_datum_t>(PROT_READ | PROT_WRITE);
constexpr scmp_datum_t kOtherOpenFlags = ~kConfinedOpenFlags & 0xFFFFFFFFu;

// A row of the argument rules: a call allowed only with these arguments. A call with
// several rows is allowed when any row's comparisons all hold; else the process ends.
// Rows marked opens are the open calls, dropped (refused with EACCES) for a plan without
// opens.
struct ArgumentRow {
  const char* call;
  const char* allows;
  unsigned count;
  scmp_arg_cmp comparisons[2];
  bool opens;
};

constexpr scmp_arg_cmp Masked(unsigned arg, scmp_datum_t mask, scmp_datum_t value) {
  return {arg, SCMP_CMP_MASKED_EQ, mask, value};
}
constexpr scmp_arg_cmp Equal(unsigned arg, scmp_datum_t value) {
  return {arg, SCMP_CMP_EQ, value, 0};
}

const ArgumentRow kArgumentRules[] = {
    {"mmap",
     "pages readable, writable or neither, never executable",
     1,
     {Masked(2, kNotReadWrite, 0)},
     false},
    {"mprotect",
     "pages readable, writable or neither, never executable",
     1,
     {Masked(2, kNotReadWrite, 0)},
     false},
    {"clone",
     "a thread with glibc's pthread_create flags, never a process",
     1,
     {Equal(0, kThreadCloneFlags)},
     false},
    {"openat",
     "reading only, with the flags of read_policy.h",
     1,
     {Masked(2, kOtherOpenFlags, 0)},
     true},
    {"open",
     "reading only, with the flags of read_policy.h",
     1,
     {Masked(1, kOtherOpenFlags, 0)},
     true},
    {"fcntl", "F_GETFD", 1, {Equal(1, F_GETFD)}, false},
    {"fcntl", "F_SETFD", 1, {Equal(1, F_SETFD)}, false},
    {"fcntl", "F_GETFL", 1, {Equal(1, F_GETFL)}, false},
    {"fcntl", "F_SETFL without O_ASYNC", 2, {Equal(1, F_SETFL), Masked(2, O_ASYNC, 0)}, false},
    {"fcntl", "F_GETLK (a module's lock on its own file)", 1, {Equal(1, F_GETLK)}, false},
    {"fcntl", "F_SETLK", 1, {Equal(1, F_SETLK)}, false},
    {"fcntl", "F_SETLKW", 1, {Equal(1, F_SETLKW)}, false},
    {"ioctl", "TCGETS, the terminal test", 1, {Equal(1, TCGETS)}, false},
    // The channel between parser and key holder: no address, no SIGPIPE when the other
    // end is gone.
    {"sendto",
     "on a connected socket, MSG_NOSIGNAL only",
     2,
     {Equal(3, MSG_NOSIGNAL), Equal(4, 0)},
     false},
    // The pid is set when the filter is built: the process's own abort only.
    {"tgkill", "the process's own threads", 1, {Equal(0, 0)}, false},
};

bool AddRule(scmp_filter_ctx filter, std::uint32_t action, const char* name) {
  const int call = seccomp_syscall_resolve_name(name);
  return call == __NR_SCMP_ERROR || seccomp_rule_add(filter, action, call, 0) == 0;
}

bool BuildFilter(scmp_filter_ctx filter, bool opens) {
  for (const char* name : kAllowedCalls) {
    if (!AddRule(filter, SCMP_ACT_ALLOW, name)) return false;
  }
  for (const ErrnoCall& call : kErrnoCalls) {
    if (!AddRule(filter, SCMP_ACT_ERRNO(call.error), call.name)) return false;
  }
  for (const ArgumentRow& row : kArgumentRules) {
    const int call = seccomp_syscall_resolve_name(row.call);
    if (call == __NR_SCMP_ERROR) continue;
    if (row.opens && !opens) {
      // No open at all, whatever its flags; a library that tries one goes on without it.
      if (seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0) != 0) return false;
      continue;
    }
    scmp_arg_cmp comparisons[2] = {row.comparisons[0], row.comparisons[1]};
    if (std::strcmp(row.call, "tgkill") == 0) {
      comparisons[0].datum_a = static_cast<scmp_datum_t>(getpid());
    }
    if (seccomp_rule_add_array(filter, SCMP_ACT_ALLOW, call, row.count, comparisons) != 0) {
      return false;
    }
  }
  return true;
}

// 0, or the error of the step that failed. A foreign architecture's call (i386's int 0x80)
// and an x32 call end the process, as every call the filter does not name does.
int LoadFilter(bool opens) {
  const scmp_filter_ctx filter = seccomp_init(SCMP_ACT_KILL_PROCESS);
  if (filter == nullptr) return ENOMEM;
  int error = 0;
  if (seccomp_attr_set(filter, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) != 0 ||
      seccomp_attr_set(filter, SCMP_FLTATR_CTL_TSYNC, 1) != 0 || !BuildFilter(filter, opens)) {
    error = EINVAL;
  } else {
    error = -seccomp_load(filter);
  }
  seccomp_release(filter);
  return error;
}

// The threads of this process, from /proc/self/task; -1 when it cannot be read.
int CountThreads() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
  closedir(tasks);
  return count;
}

}  // namespace

void HardenProcessStart() {
  // Never a core file with a key in it; /proc/PID/ files root's, no ptrace by the user.
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  std::vector<int>& inherited = Inherited();
  inherited.clear();
  if (DIR* open = opendir("/proc/self/fd")) {
    const int own = dirfd(open);
    while (const dirent* entry = readdir(open)) {
      const int fd = std::atoi(entry->d_name);
      if (entry->d_name[0] != '.' && fd > 2 && fd != own) inherited.push_back(fd);
    }
    closedir(open);
    return;
  }
  // No /proc: every number up to the limit of open descriptors.
  rlimit limit{};
  const long top = getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536
                       ? static_cast<long>(limit.rlim_cur)
                       : 65536;
  for (int fd = 3; fd < top; ++fd) {
    if (fcntl(fd, F_GETFD) != -1) inherited.push_back(fd);
  }
}

int LandlockAbiVersion() {
  const int abi = CreateRuleset(nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  return abi > 0 ? abi : 0;
}

void FailLandlockStepForTesting(LandlockStep step) { g_failingStep = step; }

std::vector<SandboxArgumentRule> SandboxArgumentRules() {
  std::vector<SandboxArgumentRule> rules;
  for (const ArgumentRow& row : kArgumentRules) rules.push_back({row.call, row.allows});
  return rules;
}

SandboxOutcome ConfineReader(const SandboxPlan& plan, std::string* fault) {
  g_confinement = Confinement();
  g_confinement.opens = plan.opens;
  const int threads = CountThreads();
  if (threads != 1) {
    *fault = threads < 0 ? std::string("the threads cannot be counted (/proc/self/task): ") +
                               std::strerror(errno)
                         : std::to_string(threads - 1) +
                               " other threads run already, which Landlock would not bind";
    return SandboxOutcome::kRefused;
  }
  for (const int fd : Inherited()) g_confinement.inheritedClosed += close(fd) == 0;
  Inherited().clear();
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) {
    *fault = std::string("no_new_privs cannot be set: ") + std::strerror(errno);
    return SandboxOutcome::kRefused;
  }
  g_confinement.landlockAbi = LandlockAbiVersion();
  if (!RestrictFiles(plan, g_confinement.landlockAbi, &g_confinement.landlocked, fault)) {
    return SandboxOutcome::kRefused;
  }
  if (const int error = LoadFilter(plan.opens)) {
    *fault = std::string("the seccomp filter cannot be loaded: ") + std::strerror(error);
    return SandboxOutcome::kRefused;
  }
  return g_confinement.landlocked ? SandboxOutcome::kConfined : SandboxOutcome::kSeccompOnly;
}

std::string DescribeConfinement() {
  const Confinement& c = g_confinement;
  std::string text = "no new privileges, not dumpable, ";
  if (c.landlocked) {
    text += "Landlock ABI " + std::to_string(c.landlockAbi) + " (file access";
    if (c.landlockAbi >= 4) text += ", TCP bind and connect";
    if (c.landlockAbi >= 6) text += ", signals and abstract sockets scoped";
    text += ")";
  } else {
    text += "no Landlock (the kernel offers none)";
  }
  text += ", seccomp (";
  text += c.opens ? "opens for reading only" : "no opens";
  text += ", no executable pages, no process, no socket), ";
  text += std::to_string(c.inheritedClosed) + " inherited descriptors closed";
  return text;
}
