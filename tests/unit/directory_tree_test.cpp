#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activation/path_parts.h"
#include "activation/pipeline.h"
#include "tests/unit/fake_seams.h"

namespace {

struct TreeCase {
  const char* name;
  std::wstring path;
  std::set<std::wstring> existing;
  std::set<std::wstring> refused;
  bool result;
  std::vector<std::wstring> made;             // creation calls, in order
  std::set<std::wstring> madeMeanwhile = {};  // by another writer, just before this one's make
};

TEST(CreateDirectoryTree, EdgeCases) {
  const TreeCase cases[] = {
      {"drive root is only tested", L"C:\\", {L"C:"}, {}, true, {}},
      {"missing drive", L"Q:\\", {L"C:"}, {}, false, {}},
      {"missing directories made outermost first",
       L"C:\\a\\b\\",
       {L"C:"},
       {},
       true,
       {L"C:\\a", L"C:\\a\\b"}},
      {"without a trailing backslash", L"C:\\a\\b", {L"C:"}, {}, true, {L"C:\\a", L"C:\\a\\b"}},
      {"existing directory", L"C:\\Vandrel\\", {L"C:", L"C:\\Vandrel"}, {}, true, {}},
      {"recursion stops at the first existing directory",
       L"C:\\a\\b\\c\\",
       {L"C:", L"C:\\a"},
       {},
       true,
       {L"C:\\a\\b", L"C:\\a\\b\\c"}},
      {"empty", L"", {}, {}, false, {}},
      {"lone backslash", L"\\", {}, {}, false, {}},
      {"single character", L"a", {L"a"}, {}, false, {}},
      {"short relative name is never made", L"ab\\", {}, {}, false, {}},
      {"short relative name that exists", L"ab\\", {L"ab"}, {}, true, {}},
      {"relative name without parent", L"abcd\\", {}, {}, false, {}},
      {"only a leading backslash", L"\\abcd\\", {}, {}, false, {}},
      {"only one backslash is removed",
       L"C:\\a\\\\",
       {L"C:"},
       {L"C:\\a\\"},
       false,
       {L"C:\\a", L"C:\\a\\"}},
      {"refused parent stops the rest", L"C:\\a\\b\\", {L"C:"}, {L"C:\\a"}, false, {L"C:\\a"}},
      {"made meanwhile by another writer counts as made",
       L"C:\\a\\b\\",
       {L"C:"},
       {},
       true,
       {L"C:\\a", L"C:\\a\\b"},
       {L"C:\\a", L"C:\\a\\b"}},
      {"a file in its place still fails",
       L"C:\\a\\b\\",
       {L"C:", L"C:\\a"},
       {L"C:\\a\\b"},
       false,
       {L"C:\\a\\b"}},
      {"made directories stay after a later refusal",
       L"C:\\a\\b\\c\\",
       {L"C:"},
       {L"C:\\a\\b\\c"},
       false,
       {L"C:\\a", L"C:\\a\\b", L"C:\\a\\b\\c"}},
  };
  for (const TreeCase& c : cases) {
    CallLog calls;
    CFakeFileStore store(calls);
    store.m_directories = c.existing;
    store.m_refused = c.refused;
    store.m_madeMeanwhile = c.madeMeanwhile;
    EXPECT_EQ(CreateDirectoryTree(c.path, store), c.result) << c.name;
    EXPECT_EQ(store.m_made, c.made) << c.name;
  }
}

// The folders an elevated run holds on its way down: each below the root, outermost first.
TEST(FolderChain, EveryFolderBelowTheRoot) {
  struct Case {
    std::wstring folder;
    std::vector<std::wstring> chain;
  };
  const Case cases[] = {
      {L"C:\\a\\b", {L"C:\\a", L"C:\\a\\b"}},
      {L"C:", {}},
      {L"C:\\", {}},
      {L"C:\\a\\\\b", {L"C:\\a", L"C:\\a\\\\b"}},
      {L"\\\\srv\\share\\a", {L"\\\\srv\\share\\a"}},
      {L"\\\\srv\\share", {}},
      {L"ab\\c", {L"ab", L"ab\\c"}},
      {L"\\a", {L"\\a"}},
      {L"C:\\a\\..\\b", {L"C:\\a", L"C:\\a\\..", L"C:\\a\\..\\b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderChain(c.folder), c.chain) << std::string(c.folder.begin(), c.folder.end());
  }
}

}  // namespace
