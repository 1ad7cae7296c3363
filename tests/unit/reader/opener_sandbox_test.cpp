// The reader's sandbox, each case in a forked child that confines itself and then tries one
// thing, as code taken over by an upload would: what the design forbids ends the whole child
// with SIGSYS, or fails with EACCES (Landlock, a socket, any open of the key holder's),
// ENOSYS (the calls glibc falls back from) or EBADF (a descriptor the caller left open).
#ifndef _WIN32
#include <asm/unistd.h>
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "reader/confinement/sandbox.h"

namespace {

// Asked of a child: confining this process would confine the tests after it.
bool SandboxIsBuilt() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    std::string fault;
    _exit(ConfineReader(SandboxPlan(), &fault) == SandboxOutcome::kNotBuilt ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 0 when the call succeeded, else the errno it failed with.
int Result(long value) { return value >= 0 ? 0 : errno; }

int OpenFor(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags, 0600);
  const int error = fd >= 0 ? 0 : errno;
  if (fd >= 0) close(fd);
  return error;
}

// The calls of a taken-over parser that the filter must stop, by hand: the C library has
// no wrapper for some, and would refuse others before the kernel sees them.
int ExecutablePagesByMmap() {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return page == MAP_FAILED ? errno : 0;
}

int ExecutablePagesByMprotect() {
  void* page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return 100;
  return Result(mprotect(page, 4096, PROT_READ | PROT_EXEC));
}

// On another thread: the process must end, not the thread alone (a --json writer would wait
// for ever on a worker that vanished).
int OnAnotherThread(const std::function<long()>& call) {
  long result = 0;
  std::thread other([&] { result = call(); });
  other.join();
  return result >= 0 ? 0 : 101;
}

long I386Getpid() {
  long result = 20;  // getpid in the i386 table
  asm volatile("int $0x80" : "+a"(result) : : "memory");
  return result;
}

// How an i386 call ends the process: the filter's SIGSYS, or SIGSEGV where the kernel has
// no i386 emulation and refuses the call before any filter sees it (asked of an unconfined
// child).
int I386Ending() {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) _exit(I386Getpid() == getpid() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV ? SIGSEGV : SIGSYS;
}

long X32Getpid() { return syscall(__X32_SYSCALL_BIT | __NR_getpid); }

struct SandboxCase {
  const char* name;
  bool readAnywhere;
  std::function<int(const std::string& inside, const std::string& outside)> attempt;
  int expectedSignal;  // SIGSYS, or 0 for an exit with expectedErrno
  int expectedErrno;
  bool opens = true;  // false: the key holder's plan, no open at all
  // The descriptor the caller left open, a pipe's write end, is the attempt's argument
  // through the environment; it is noted as inherited before the child confines itself.
  bool inherited = false;
  bool byLandlock = false;  // the errno is Landlock's: without it, the call succeeds
  // The call whose row of the filter's argument rules (SandboxArgumentRules) refuses it.
  const char* rule = nullptr;
};

// What the filter's rows for call let through, to say which rule refused.
std::string RowsFor(const char* call) {
  std::string rows;
  for (const SandboxArgumentRule& row : SandboxArgumentRules()) {
    if (std::string(row.call) == call) rows += std::string(rows.empty() ? "" : "; ") + row.allows;
  }
  return rows;
}

class ReaderSandbox : public testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/quorvin-sandbox-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    m_root = folder;
    m_inside = m_root + "/uploads";
    ASSERT_EQ(mkdir(m_inside.c_str(), 0700), 0);
    for (const std::string& file :
         {m_inside + "/a.txt", m_root + "/outside.txt", m_root + "/given.txt"}) {
      std::FILE* made = std::fopen(file.c_str(), "w");
      ASSERT_NE(made, nullptr);
      std::fclose(made);
    }
  }
  void TearDown() override { std::system(("rm -rf '" + m_root + "'").c_str()); }

  // Runs c in a child confined to read beneath the uploads folder and given.txt; its status as
  // waitpid gives it.
  int RunConfined(const SandboxCase& c) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      int left[2] = {-1, -1};
      if (c.inherited && pipe(left) != 0) _exit(254);
      HardenProcessStart();
      m_left = left[1];
      SandboxPlan plan;
      plan.folders = {m_inside};
      plan.files = {m_root + "/given.txt"};
      plan.readAnywhere = c.readAnywhere;
      plan.opens = c.opens;
      std::string fault;
      const SandboxOutcome outcome = ConfineReader(plan, &fault);
      if (outcome != SandboxOutcome::kConfined && outcome != SandboxOutcome::kSeccompOnly) {
        _exit(255);
      }
      _exit(c.attempt(m_inside, m_root + "/outside.txt"));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  std::string m_root;
  std::string m_inside;
  static int m_left;  // in the child: the write end of the pipe the caller left open
};

int ReaderSandbox::m_left = -1;

TEST_F(ReaderSandbox, ForbiddenCallsEndOrFailAsDesigned) {
  if (!SandboxIsBuilt()) GTEST_SKIP() << "this build has no sandbox";
  const SandboxCase cases[] = {
      {"executable pages by mmap", false,
       [](const std::string&, const std::string&) { return ExecutablePagesByMmap(); }, SIGSYS, 0,
       true, false, false, "mmap"},
      {"executable pages by mprotect", false,
       [](const std::string&, const std::string&) { return ExecutablePagesByMprotect(); }, SIGSYS,
       0, true, false, false, "mprotect"},
      {"pages readable and writable, as malloc makes them", false,
       [](const std::string&, const std::string&) {
         void* page =
             mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
         return page == MAP_FAILED ? errno : Result(mprotect(page, 4096, PROT_NONE));
       },
       0, 0},
      {"F_SETOWN, to aim SIGIO at another process", false,
       [](const std::string& inside, const std::string&) {
         const int fd = open(inside.c_str(), O_RDONLY | O_DIRECTORY);
         return Result(fcntl(fd, F_SETOWN, 1));
       },
       SIGSYS, 0, true, false, false, "fcntl"},
      {"F_SETSIG, to make that signal SIGKILL", false,
       [](const std::string& inside, const std::string&) {
         const int fd = open(inside.c_str(), O_RDONLY | O_DIRECTORY);
         return Result(fcntl(fd, F_SETSIG, SIGKILL));
       },
       SIGSYS, 0, true, false, false, "fcntl"},
      {"O_ASYNC by F_SETFL", false,
       [](const std::string& inside, const std::string&) {
         const int fd = open(inside.c_str(), O_RDONLY | O_DIRECTORY);
         return Result(fcntl(fd, F_SETFL, O_ASYNC));
       },
       SIGSYS, 0, true, false, false, "fcntl"},
      {"F_GETFL, as the C library asks", false,
       [](const std::string& inside, const std::string&) {
         const int fd = open(inside.c_str(), O_RDONLY | O_DIRECTORY);
         return Result(fcntl(fd, F_GETFL));
       },
       0, 0},
      {"a socket fails, and the run goes on", false,
       [](const std::string&, const std::string&) {
         return Result(socket(AF_INET, SOCK_STREAM, 0));
       },
       0, EACCES},
      {"a UNIX socket (syslog's) fails, and the run goes on", false,
       [](const std::string&, const std::string&) {
         return Result(socket(AF_UNIX, SOCK_DGRAM, 0));
       },
       0, EACCES},
      {"a connect fails, and the run goes on", false,
       [](const std::string&, const std::string&) {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         return Result(connect(0, reinterpret_cast<sockaddr*>(&address), sizeof address));
       },
       0, EACCES},
      {"an i386 call (int 0x80), on a thread, ends the process", false,
       [](const std::string&, const std::string&) { return OnAnotherThread(I386Getpid); },
       I386Ending(), 0},
      {"an x32 call, on a thread, ends the process", false,
       [](const std::string&, const std::string&) { return OnAnotherThread(X32Getpid); }, SIGSYS,
       0},
      {"clone with flags beyond a thread's", false,
       [](const std::string&, const std::string&) {
         // The kernel itself refuses CLONE_NEWUSER with CLONE_THREAD: nothing starts if the
         // filter lets it by.
         const unsigned long flags = CLONE_VM | CLONE_FS | CLONE_FILES | CLONE_SYSVSEM |
                                     CLONE_SIGHAND | CLONE_THREAD | CLONE_SETTLS |
                                     CLONE_PARENT_SETTID | CLONE_CHILD_CLEARTID | CLONE_NEWUSER;
         return Result(syscall(SYS_clone, flags, nullptr, nullptr, nullptr, nullptr));
       },
       SIGSYS, 0, true, false, false, "clone"},
      {"a write to a descriptor the caller left open", false,
       [](const std::string&, const std::string&) { return Result(write(m_left, "x", 1)); }, 0,
       EBADF, true, true},
      {"a signal to another process", false,
       [](const std::string&, const std::string&) { return Result(kill(getppid(), 0)); }, SIGSYS,
       0},
      {"the key holder's open, whatever its flags", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/a.txt", O_RDONLY);
       },
       0, EACCES, false},
      {"execve", false,
       [](const std::string&, const std::string&) {
         char* const argv[] = {const_cast<char*>("/bin/true"), nullptr};
         return Result(execve("/bin/true", argv, nullptr));
       },
       SIGSYS, 0},
      {"a new process", false,
       [](const std::string&, const std::string&) { return Result(fork()); }, SIGSYS, 0},
      {"ptrace", false,
       [](const std::string&, const std::string&) {
         return Result(ptrace(PTRACE_TRACEME, 0, nullptr, nullptr));
       },
       SIGSYS, 0},
      {"an open for writing", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/a.txt", O_WRONLY);
       },
       SIGSYS, 0, true, false, false, "openat"},
      {"a new file", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/new.txt", O_RDONLY | O_CREAT);
       },
       SIGSYS, 0},
      {"an open for writing where reading is everywhere", true,
       [](const std::string&, const std::string& outside) { return OpenFor(outside, O_RDWR); },
       SIGSYS, 0},
      {"a read outside the folder given", false,
       [](const std::string&, const std::string& outside) { return OpenFor(outside, O_RDONLY); }, 0,
       EACCES, true, false, true},
      {"a read beneath the folder given", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/a.txt", O_RDONLY);
       },
       0, 0},
      {"a listing of the folder given", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside, O_RDONLY | O_DIRECTORY);
       },
       0, 0},
      {"an input's open, not waited on and not following a link", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/a.txt",
                        O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
       },
       0, 0},
      {"a read with a flag no reader's open uses", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/a.txt", O_RDONLY | O_NOATIME);
       },
       SIGSYS, 0, true, false, false, "openat"},
      {"an unnamed new file", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside, O_RDWR | O_TMPFILE);
       },
       SIGSYS, 0},
      {"a read of a file given alone", false,
       [](const std::string& inside, const std::string&) {
         return OpenFor(inside + "/../given.txt", O_RDONLY);
       },
       0, 0},
      {"a read outside where reading is everywhere", true,
       [](const std::string&, const std::string& outside) { return OpenFor(outside, O_RDONLY); }, 0,
       0},
      {"clone3, for glibc to fall back", false,
       [](const std::string&, const std::string&) {
         return Result(syscall(SYS_clone3, nullptr, 0));
       },
       0, ENOSYS},
      {"openat2, for glibc to fall back", false,
       [](const std::string& inside, const std::string&) {
         return Result(syscall(SYS_openat2, AT_FDCWD, inside.c_str(), nullptr, 0));
       },
       0, ENOSYS},
      {"a thread, as the workers start", false,
       [](const std::string& inside, const std::string&) {
         int result = -1;
         std::thread worker([&] { result = OpenFor(inside + "/a.txt", O_RDONLY); });
         worker.join();
         return result;
       },
       0, 0},
  };
  for (const SandboxCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The row that refuses it is in the table, and says what it lets through.
    const std::string rows = c.rule != nullptr ? RowsFor(c.rule) : std::string();
    if (c.rule != nullptr) ASSERT_FALSE(rows.empty()) << c.rule;
    SCOPED_TRACE(c.rule != nullptr ? std::string(c.rule) + " allows only: " + rows : "no rule");
    const int status = RunConfined(c);
    if (c.expectedSignal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.expectedSignal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      // Without Landlock the read outside succeeds: seccomp alone cannot tell paths apart.
      const bool landlocked = LandlockAbiVersion() > 0;
      EXPECT_EQ(WEXITSTATUS(status), landlocked || !c.byLandlock ? c.expectedErrno : 0);
    }
  }
}

// Before anything is opened: no core, not dumpable (its /proc files root's, no ptrace by
// its user), and a descriptor left open by the caller noted to be closed at confinement.
TEST(ReaderProcessStart, IsNotDumpable) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    HardenProcessStart();
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    _exit(prctl(PR_GET_DUMPABLE) == 0 && core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Each step that fails on a kernel that has Landlock refuses the run, naming the step;
// so does a thread started before confinement, which Landlock would not bind.
TEST(ReaderSandboxRefusal, FailsClosed) {
  if (!SandboxIsBuilt()) GTEST_SKIP() << "this build has no sandbox";
  struct Case {
    const char* name;
    LandlockStep step;
    bool threadRunning;
    const char* faultBegins;
  } const cases[] = {
      {"the ruleset", LandlockStep::kCreateRuleset, false, "Landlock: the ruleset cannot be made"},
      {"a rule", LandlockStep::kAddRule, false, "Landlock: the read rule for \"/tmp\""},
      {"the restriction", LandlockStep::kRestrictSelf, false,
       "Landlock: the process cannot be restricted"},
      {"a thread already running", LandlockStep::kNone, true, "1 other threads run already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.step != LandlockStep::kNone && LandlockAbiVersion() == 0) continue;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      FailLandlockStepForTesting(c.step);
      int ready[2];
      if (pipe(ready) != 0) _exit(2);
      std::thread waiting;
      if (c.threadRunning) {
        waiting = std::thread([&] {
          char byte;
          (void)read(ready[0], &byte, 1);
        });
      }
      SandboxPlan plan;
      plan.folders = {"/tmp"};
      std::string fault;
      const SandboxOutcome outcome = ConfineReader(plan, &fault);
      const bool refused =
          outcome == SandboxOutcome::kRefused && fault.rfind(c.faultBegins, 0) == 0;
      if (!refused)
        std::fprintf(stderr, "outcome %d: %s\n", static_cast<int>(outcome), fault.c_str());
      _exit(refused ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// Kernels (or containers' own filters) without one of the two: without Landlock the reader
// runs on seccomp alone; without seccomp it is told so, to refuse to run.
TEST(ReaderSandboxOnAKernel, WithoutLandlockOrSeccomp) {
  if (!SandboxIsBuilt()) GTEST_SKIP() << "this build has no sandbox";
  struct Case {
    const char* name;
    bool seccompRefused;  // else Landlock is missing
    SandboxOutcome outcome;
    const char* faultBegins;
  } const cases[] = {
      {"no Landlock", false, SandboxOutcome::kSeccompOnly, ""},
      {"no seccomp", true, SandboxOutcome::kRefused, "the seccomp filter cannot be loaded: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      const scmp_filter_ctx kernel = seccomp_init(SCMP_ACT_ALLOW);
      const bool made =
          kernel != nullptr &&
          (c.seccompRefused
               ? seccomp_rule_add(kernel, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(seccomp), 0) == 0 &&
                     seccomp_rule_add(kernel, SCMP_ACT_ERRNO(EPERM), SCMP_SYS(prctl), 1,
                                      SCMP_A0(SCMP_CMP_EQ, PR_SET_SECCOMP)) == 0
               : seccomp_rule_add(kernel, SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(landlock_create_ruleset),
                                  0) == 0);
      if (!made || seccomp_load(kernel) != 0) _exit(2);
      std::string fault;
      const SandboxOutcome outcome = ConfineReader(SandboxPlan(), &fault);
      _exit(outcome == c.outcome && fault.rfind(c.faultBegins, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

}  // namespace
#endif
