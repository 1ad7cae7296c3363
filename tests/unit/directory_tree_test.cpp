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

// "/" is a separator wherever it stands, in UTF-16 and in every Windows code page's bytes;
// a "\" that is the second byte of a double-byte character stays what it is.
TEST(WithBackslashes, SlashesBecomeBackslashesAndNothingElseChanges) {
  struct Case {
    std::wstring typed;
    std::wstring taken;
  };
  const Case cases[] = {
      {L"C:/Vandrel2/ActiveInfo.txt", L"C:\\Vandrel2\\ActiveInfo.txt"},
      {L"C:\\Vandrel/ActiveInfo.txt", L"C:\\Vandrel\\ActiveInfo.txt"},
      {L"//srv/share/a.txt", L"\\\\srv\\share\\a.txt"},
      {L"C:/", L"C:\\"},
      {L"a.txt", L"a.txt"},
      {L"", L""},
      // A full-width solidus is a character of a name, not a separator.
      {L"C:\\a\xFF0F"
       L"b.txt",
       L"C:\\a\xFF0F"
       L"b.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WithBackslashes(c.typed), c.taken) << std::string(c.typed.begin(), c.typed.end());
    // The narrow form of the same ASCII path gives the same bytes.
    const std::string narrow(c.typed.begin(), c.typed.end());
    if (c.typed.find(L'\xFF0F') == std::wstring::npos) {
      EXPECT_EQ(WithBackslashes(narrow), std::string(c.taken.begin(), c.taken.end())) << narrow;
    }
  }
  struct NarrowCase {
    const char* what;
    std::string typed;
    std::string taken;
  };
  const NarrowCase narrowCases[] = {
      // Code page 936: "\xD5\x5C" is one character whose second byte is "\".
      {"a GBK character ending in 0x5C", "C:/\xD5\x5C/a.txt", "C:\\\xD5\x5C\\a.txt"},
      {"UTF-8", "C:/\xE6\xB5\x8B/a.txt", "C:\\\xE6\xB5\x8B\\a.txt"},
  };
  for (const NarrowCase& c : narrowCases) EXPECT_EQ(WithBackslashes(c.typed), c.taken) << c.what;
}

}  // namespace
