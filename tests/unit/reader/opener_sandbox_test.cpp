// The reader's sandbox, each case in a forked child that confines itself and then tries one
// thing: what the design forbids ends the child with SIGSYS, or fails with EACCES (Landlock)
// or ENOSYS (the calls glibc falls back from).
#ifndef _WIN32
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <seccomp.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

struct SandboxCase {
  const char* name;
  bool readAnywhere;
  std::function<int(const std::string& inside, const std::string& outside)> attempt;
  int expectedSignal;  // SIGSYS, or 0 for an exit with expectedErrno
  int expectedErrno;
};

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
      SandboxPlan plan;
      plan.folders = {m_inside};
      plan.files = {m_root + "/given.txt"};
      plan.readAnywhere = c.readAnywhere;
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
};

TEST_F(ReaderSandbox, ForbiddenCallsEndOrFailAsDesigned) {
  if (!SandboxIsBuilt()) GTEST_SKIP() << "this build has no sandbox";
  const SandboxCase cases[] = {
      {"a socket", false,
       [](const std::string&, const std::string&) {
         return Result(socket(AF_INET, SOCK_STREAM, 0));
       },
       SIGSYS, 0},
      {"a UNIX socket (syslog's)", false,
       [](const std::string&, const std::string&) {
         return Result(socket(AF_UNIX, SOCK_DGRAM, 0));
       },
       SIGSYS, 0},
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
       SIGSYS, 0},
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
       EACCES},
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
       SIGSYS, 0},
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
    const int status = RunConfined(c);
    if (c.expectedSignal != 0) {
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
      EXPECT_EQ(WTERMSIG(status), c.expectedSignal);
    } else {
      ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
      // Without Landlock the read outside succeeds: seccomp alone cannot tell paths apart.
      const bool landlocked = LandlockAbiVersion() > 0;
      EXPECT_EQ(WEXITSTATUS(status), landlocked || c.expectedErrno != EACCES ? c.expectedErrno : 0);
    }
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
      {"no seccomp", true, SandboxOutcome::kSeccompRefused,
       "the seccomp filter cannot be loaded: "},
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
