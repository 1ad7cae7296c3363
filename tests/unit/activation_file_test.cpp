/*
 * Tests WriteActivationFile against CFakeFileStore, which appends each step to a CallLog and keeps
 * the files, the lock depth and flags about what was done. The cases check the exact order of
 * steps on success. They check that every failure, a target that may not be replaced, or a missing
 * lock leaves the previous content and no temporary file.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "activation/pipeline.h"
#include "tests/unit/fake_seams.h"

namespace {

const char kTarget[] = "C:\\Vandrel\\ActiveInfo.txt";
using Files = std::map<std::string, std::string>;

TEST(WriteActivationFile, ReplacesTheTargetWithExactlyTheText) {
  struct Case {
    const char* name;
    const char* text;
  };
  const Case cases[] = {{"text with a line end inside", "QUJD\r\nx"}, {"empty text", ""}};
  for (const Case& c : cases) {
    CallLog calls;
    CFakeFileStore files(calls);
    // The old content is longer than any new text, so bytes written in place over it would show as
    // leftovers.
    files.m_files[kTarget] = "an older and longer content";
    EXPECT_TRUE(WriteActivationFile(c.text, kTarget, files)) << c.name;
    // Map equality with one entry shows that no temporary file remains beside the target.
    EXPECT_EQ(files.m_files, (Files{{kTarget, c.text}})) << c.name;
    EXPECT_TRUE(files.m_lockedAtEveryStep) << c.name;
    // Lock first and unlock last; the temporary is written, flushed and closed before the move
    // replaces the target.
    EXPECT_EQ(calls, (CallLog{"lock", "can replace", "remove stale", "temporary name", "open",
                              "write", "flush", "close", "move", "unlock"}))
        << c.name;
  }
}

TEST(WriteActivationFile, AnyFailureLeavesThePreviousFileAndNoTemporary) {
  struct Case {
    const char* name;
    // A pointer to a member lets each case switch on one failure flag of the same fake.
    bool CFakeFileStore::*failure;
  };
  const Case cases[] = {
      {"open", &CFakeFileStore::m_failOpen},    {"write (full disk)", &CFakeFileStore::m_failWrite},
      {"flush", &CFakeFileStore::m_failFlush},  {"close", &CFakeFileStore::m_failClose},
      {"replace", &CFakeFileStore::m_failMove},
  };
  for (const Case& c : cases) {
    CallLog calls;
    CFakeFileStore files(calls);
    files.m_files[kTarget] = "previous";
    files.*c.failure = true;
    EXPECT_FALSE(WriteActivationFile("QUJDRA==", kTarget, files)) << c.name;
    EXPECT_EQ(files.m_files, (Files{{kTarget, "previous"}})) << c.name;
    // Closing is required after every failure except open, where nothing was opened.
    EXPECT_TRUE(files.m_closed || c.failure == &CFakeFileStore::m_failOpen) << c.name;
    EXPECT_TRUE(files.m_lockedAtEveryStep) << c.name;
    // A depth of zero shows the lock was released on each failure path.
    EXPECT_EQ(files.m_lockDepth, 0) << c.name;
  }
}

TEST(WriteActivationFile, ATargetThatMayNotBeReplacedIsNotTouched) {
  CallLog calls;
  CFakeFileStore files(calls);
  files.m_files[kTarget] = "previous";
  files.m_blocked.insert(kTarget);
  EXPECT_FALSE(WriteActivationFile("QUJDRA==", kTarget, files));
  EXPECT_EQ(files.m_files, (Files{{kTarget, "previous"}}));
  // No temporary was opened, so the refusal came before any write.
  EXPECT_FALSE(files.m_opened);
  EXPECT_EQ(files.m_lockDepth, 0);
}

// A lock that could not be had is never unlocked, and nothing is probed or written
// without it: another writer may be in the middle of its replace.
TEST(WriteActivationFile, WithoutTheLockNothingIsTouched) {
  for (const ActivationLockResult result :
       {ActivationLockResult::kUnavailable, ActivationLockResult::kTimedOut}) {
    const int name = static_cast<int>(result);
    CallLog calls;
    CFakeFileStore files(calls);
    files.m_files[kTarget] = "previous";
    files.m_lockResult = result;
    // Starts as kHeld so the check shows that the function wrote the lock result it got.
    ActivationLockResult told = ActivationLockResult::kHeld;
    EXPECT_FALSE(WriteActivationFile("QUJDRA==", kTarget, files, &told)) << name;
    EXPECT_EQ(told, result) << name;
    // Only "lock" is logged: no unlock follows and no probe or write happens.
    EXPECT_EQ(calls, CallLog{"lock"}) << name;
    EXPECT_EQ(files.m_files, (Files{{kTarget, "previous"}})) << name;
  }
}

}  // namespace
