#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activation/pipeline.h"
#include "tests/unit/fake_platform.h"

namespace {

struct TreeCase {
  const char* name;
  std::wstring path;
  std::set<std::wstring> existing;
  std::set<std::wstring> refused;
  int result;
  std::vector<std::wstring> made;  // creation calls, in order
};

TEST(CreateDirectoryTree, EdgeCases) {
  const TreeCase cases[] = {
      {"drive root is only tested", L"C:\\", {L"C:"}, {}, 1, {}},
      {"missing drive", L"Q:\\", {L"C:"}, {}, 0, {}},
      {"missing directories made outermost first",
       L"C:\\a\\b\\",
       {L"C:"},
       {},
       1,
       {L"C:\\a", L"C:\\a\\b"}},
      {"without a trailing backslash", L"C:\\a\\b", {L"C:"}, {}, 1, {L"C:\\a", L"C:\\a\\b"}},
      {"existing directory", L"C:\\Vandrel\\", {L"C:", L"C:\\Vandrel"}, {}, 1, {}},
      {"recursion stops at the first existing directory",
       L"C:\\a\\b\\c\\",
       {L"C:", L"C:\\a"},
       {},
       1,
       {L"C:\\a\\b", L"C:\\a\\b\\c"}},
      {"empty", L"", {}, {}, 0, {}},
      {"lone backslash", L"\\", {}, {}, 0, {}},
      {"single character", L"a", {L"a"}, {}, 0, {}},
      {"short relative name is never made", L"ab\\", {}, {}, 0, {}},
      {"short relative name that exists", L"ab\\", {L"ab"}, {}, 1, {}},
      {"relative name without parent", L"abcd\\", {}, {}, 0, {}},
      {"only a leading backslash", L"\\abcd\\", {}, {}, 0, {}},
      {"only one backslash is removed",
       L"C:\\a\\\\",
       {L"C:"},
       {L"C:\\a\\"},
       0,
       {L"C:\\a", L"C:\\a\\"}},
      {"last component is a file",
       L"C:\\a\\b\\",
       {L"C:", L"C:\\a"},
       {L"C:\\a\\b"},
       0,
       {L"C:\\a\\b"}},
      {"refused parent stops the rest", L"C:\\a\\b\\", {L"C:"}, {L"C:\\a"}, 0, {L"C:\\a"}},
      {"made directories stay after a later refusal",
       L"C:\\a\\b\\c\\",
       {L"C:"},
       {L"C:\\a\\b\\c"},
       0,
       {L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\c"}},
  };
  for (const TreeCase& c : cases) {
    CFakePlatform platform;
    platform.m_directories = c.existing;
    platform.m_refused = c.refused;
    EXPECT_EQ(CreateDirectoryTree(c.path, platform), c.result) << c.name;
    EXPECT_EQ(platform.m_made, c.made) << c.name;
  }
}

}  // namespace
