#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "activation/pipeline.h"
#include "tests/unit/fake_platform.h"

namespace {

const char kTarget[] = "C:\\Vandrel\\ActiveInfo.txt";

TEST(WriteActivationFile, ReplacesTheTargetWithExactlyTheText) {
  CFakePlatform files;
  files.m_files[kTarget] = "an older and longer content";
  EXPECT_EQ(WriteActivationFile("QUJD\r\nx", kTarget, files), 1);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "QUJD\r\nx"}}));
  EXPECT_TRUE(files.m_closed);
  EXPECT_TRUE(files.m_lockedAtEveryStep);
  EXPECT_EQ(files.m_calls, (std::vector<std::string>{"lock", "unlock"}));
}

TEST(WriteActivationFile, AnEmptyTextGivesAnEmptyFile) {
  CFakePlatform files;
  EXPECT_EQ(WriteActivationFile("", kTarget, files), 1);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, ""}}));
}

TEST(WriteActivationFile, AnyFailureLeavesThePreviousFileAndNoTemporary) {
  struct Case {
    const char* name;
    bool CFakePlatform::*failure;
  };
  const Case cases[] = {
      {"open", &CFakePlatform::m_failOpen},    {"write (full disk)", &CFakePlatform::m_failWrite},
      {"flush", &CFakePlatform::m_failFlush},  {"close", &CFakePlatform::m_failClose},
      {"replace", &CFakePlatform::m_failMove},
  };
  for (const Case& c : cases) {
    CFakePlatform files;
    files.m_files[kTarget] = "previous";
    files.*c.failure = true;
    EXPECT_EQ(WriteActivationFile("QUJDRA==", kTarget, files), 0) << c.name;
    EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "previous"}})) << c.name;
    EXPECT_TRUE(files.m_closed || c.failure == &CFakePlatform::m_failOpen) << c.name;
    EXPECT_EQ(files.m_lockDepth, 0) << c.name;
  }
}

TEST(WriteActivationFile, ATargetThatMayNotBeReplacedIsNotTouched) {
  CFakePlatform files;
  files.m_files[kTarget] = "previous";
  files.m_blocked.insert(kTarget);
  EXPECT_EQ(WriteActivationFile("QUJDRA==", kTarget, files), 0);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "previous"}}));
  EXPECT_TRUE(files.m_open.empty());
  EXPECT_EQ(files.m_lockDepth, 0);
}

}  // namespace
