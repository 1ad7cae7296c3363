#include "activation/activation_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/unit/fake_output.h"

namespace {

const char kTarget[] = "C:\\Vandrel\\ActiveInfo.txt";

TEST(WriteActivationFile, ReplacesTheTargetWithExactlyTheText) {
  CFakeFiles files;
  files.m_files[kTarget] = "an older and longer content";
  EXPECT_EQ(WriteActivationFile("QUJD\r\nx", kTarget, files), 1);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "QUJD\r\nx"}}));
  EXPECT_TRUE(files.m_closed);
}

TEST(WriteActivationFile, AnEmptyTextGivesAnEmptyFile) {
  CFakeFiles files;
  EXPECT_EQ(WriteActivationFile("", kTarget, files), 1);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, ""}}));
}

TEST(WriteActivationFile, AnyFailureLeavesThePreviousFileAndNoTemporary) {
  struct Case {
    const char* name;
    bool CFakeFiles::*failure;
  };
  const Case cases[] = {
      {"open", &CFakeFiles::m_failOpen},    {"write (full disk)", &CFakeFiles::m_failWrite},
      {"flush", &CFakeFiles::m_failFlush},  {"close", &CFakeFiles::m_failClose},
      {"replace", &CFakeFiles::m_failMove},
  };
  for (const Case& c : cases) {
    CFakeFiles files;
    files.m_files[kTarget] = "previous";
    files.*c.failure = true;
    EXPECT_EQ(WriteActivationFile("QUJDRA==", kTarget, files), 0) << c.name;
    EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "previous"}})) << c.name;
    EXPECT_TRUE(files.m_closed || c.failure == &CFakeFiles::m_failOpen) << c.name;
  }
}

TEST(WriteActivationFile, ATargetThatMayNotBeReplacedIsNotTouched) {
  CFakeFiles files;
  files.m_files[kTarget] = "previous";
  files.m_blocked.insert(kTarget);
  EXPECT_EQ(WriteActivationFile("QUJDRA==", kTarget, files), 0);
  EXPECT_EQ(files.m_files, (std::map<std::string, std::string>{{kTarget, "previous"}}));
  EXPECT_TRUE(files.m_open.empty());
}

}  // namespace
