/*
 * Checks the sentences that explain a failed folder creation, a failed write, an overlong path,
 * the lock, a refused path prefix and the pipeline's own path refusals. CFakeInspector stands for
 * the file system and code page: it says what each path is, which characters the code page lacks,
 * whether a file opens for writing and how much space a folder's disk has. The cause functions get
 * both the typed path and the form Seen gives it, and every cause is also compared with its
 * Chinese form.
 */
#include "cli/path_causes.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/unit/cli/same_facts.h"

namespace {

using Entry = CPathInspector::Entry;
using WriteAccess = CPathInspector::WriteAccess;

// A file system of a few entries; "é" is outside its code page, like Chinese text in 1252.
class CFakeInspector : public CPathInspector {
 public:
  // Only these exact strings exist; Look reports any other path as missing, including one with a
  // trailing separator.
  CFakeInspector() {
    m_entries = {{L"C:\\", Entry::kFolder},          {L"C:\\a", Entry::kFolder},
                 {L"C:\\a\\file", Entry::kFile},     {L"C:\\a\\ro.txt", Entry::kReadOnlyFile},
                 {L"C:\\a\\held.txt", Entry::kFile}, {L"C:\\a\\denied.txt", Entry::kFile},
                 {L"\\\\srv\\share", Entry::kFolder}};
  }
  Entry Look(const std::wstring& path) override {
    const auto found = m_entries.find(path);
    return found == m_entries.end() ? Entry::kMissing : found->second;
  }
  // Lists each lacking character once, in the order first met: "café café" gives "é". Only é is
  // lacking.
  std::wstring Unrepresentable(const std::wstring& text) override {
    std::wstring lacking;
    for (const wchar_t c : text) {
      if (c == L'\u00E9' && lacking.find(c) == std::wstring::npos) lacking += c;
    }
    return lacking;
  }
  // Only the two named files fail; any other path can be written, so a write failure there falls
  // to the general cause.
  WriteAccess ProbeWrite(const std::wstring& path) override {
    if (path == L"C:\\a\\held.txt") return WriteAccess::kInUse;
    if (path == L"C:\\a\\denied.txt") return WriteAccess::kDenied;
    return WriteAccess::kAllowed;
  }
  // Only C:\a reports m_freeBytes; with the default UINT64_MAX no disk is ever short.
  std::uint64_t FreeBytes(const std::wstring& folder) override {
    return folder == L"C:\\a" ? m_freeBytes : UINT64_MAX;
  }

  std::map<std::wstring, Entry> m_entries;
  std::uint64_t m_freeBytes = UINT64_MAX;
};

// The code page turns "é" into "?", as the pipeline's names then hold it.
std::wstring Seen(std::wstring typed) {
  for (wchar_t& c : typed) {
    if (c == L'\u00E9') c = L'?';
  }
  return typed;
}

struct CauseCase {
  std::wstring typed;
  std::wstring cause;
};

const std::vector<CauseCase>& FolderCases() {
  static const std::vector<CauseCase> cases = {
      {L"C:\\a\\caf\u00E9\\x\\act.txt",
       L"the folder's path holds characters the ANSI code page cannot represent: \"\u00E9\""},
      {L"C:\\a\\b|c\\act.txt",
       L"the folder's path holds characters no file or folder name may have: \"|\""},
      {L"C:\\a\\file\\sub\\act.txt",
       L"\"C:\\a\\file\" is a file, so no folder of that name can be made"},
      {L"C:\\a\\b\\c\\act.txt",
       L"the folder \"C:\\a\\b\" could not be made (the first of the path that is missing)"},
      {L"Q:\\b\\act.txt", L"the drive or share \"Q:\\\" does not exist"},
      {L"\\\\srv\\gone\\b\\act.txt", L"the drive or share \"\\\\srv\\gone\" does not exist"},
      {L"\\\\srv\\share\\b\\act.txt",
       L"the folder \"\\\\srv\\share\\b\" could not be made (the first of the path that is "
       L"missing)"},
      {L"C:\\a\\act.txt", L"the folders of the path could not be made"},
      // A name that looks like a mark of the text is shown as it is.
      {L"C:\\a\\%1%2\\b\\act.txt",
       L"the folder \"C:\\a\\%1%2\" could not be made (the first of the path that is missing)"},
  };
  return cases;
}

// "C:\a\" ends in a separator and is named a folder by that alone; "C:\a" is a folder in the map;
// new.txt meets no obstacle and has unlimited space, so it gets the general cause.
const std::vector<CauseCase>& WriteCases() {
  static const std::vector<CauseCase> cases = {
      {L"C:\\a\\caf\u00E9.txt",
       L"the file's name holds characters the ANSI code page cannot represent: \"\u00E9\""},
      {L"C:\\a\\b<c>.txt",
       L"the file's name holds characters no file or folder name may have: \"<>\""},
      {L"C:\\a\\", L"\"C:\\a\\\" names a folder, not a file"},
      {L"C:\\a", L"\"C:\\a\" is a folder"},
      {L"C:\\a\\ro.txt", L"\"C:\\a\\ro.txt\" is a read-only file"},
      {L"C:\\a\\held.txt", L"another program has \"C:\\a\\held.txt\" open"},
      {L"C:\\a\\denied.txt", L"no permission to write \"C:\\a\\denied.txt\""},
      {L"C:\\a\\new.txt",
       L"the file could not be written, flushed or moved into place in \"C:\\a\" (no "
       L"permission to make files there, or the disk refused)"},
  };
  return cases;
}

TEST(FolderFailureCause, NamesWhatStoodInTheWay) {
  for (const CauseCase& c : FolderCases()) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    // A fresh inspector for each case keeps m_freeBytes at its default.
    CFakeInspector inspector;
    EXPECT_EQ(FolderFailureCause(c.typed, Seen(c.typed), inspector, CliLanguage::kEnglish),
              c.cause);
  }
}

TEST(WriteFailureCause, NamesWhatStoodInTheWay) {
  for (const CauseCase& c : WriteCases()) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    CFakeInspector inspector;
    // 9900 is the size the file needs; with unlimited free space it never decides a cause here.
    EXPECT_EQ(WriteFailureCause(c.typed, Seen(c.typed), 9900, inspector, CliLanguage::kEnglish),
              c.cause);
  }
}

// 4096 free against 9900 needed names the disk. With exactly 9900 free the disk is enough and the
// general cause comes back, so only a shortfall counts.
TEST(WriteFailureCause, AFullDisk) {
  CFakeInspector inspector;
  inspector.m_freeBytes = 4096;
  EXPECT_EQ(WriteFailureCause(L"C:\\a\\new.txt", L"C:\\a\\new.txt", 9900, inspector,
                              CliLanguage::kEnglish),
            L"the disk of \"C:\\a\" has 4096 bytes free, the file needs 9900");
  inspector.m_freeBytes = 9900;
  EXPECT_NE(WriteFailureCause(L"C:\\a\\new.txt", L"C:\\a\\new.txt", 9900, inspector,
                              CliLanguage::kEnglish)
                .find(L"could not be written"),
            std::wstring::npos);
}

TEST(PathLengthFault, GivesBothLengthsAndTheLimit) {
  // 250 is the path's length and 260 the temporary file's; the limit 259 comes from the function,
  // not from the arguments.
  EXPECT_EQ(PathLengthFault(250, 260, CliLanguage::kEnglish),
            L"the path is 250 characters long, the temporary file written beside it 260; the "
            L"file calls allow 259");
}

TEST(PathCauses, TheLockAndThePrefixAreNamed) {
  // The lock file is named in the target file's own folder, so S:\ActiveInfo.txt gives a lock in
  // S:\; the two results get different causes.
  EXPECT_EQ(
      LockFault(ActivationLockResult::kUnavailable, L"S:\\ActiveInfo.txt", CliLanguage::kEnglish),
      L"the lock file \"S:\\Quorvin.ActivationFile.lock\" that keeps the writers of the "
      L"folder's file apart could be neither opened nor made (no right to make files "
      L"there, or a folder of that name); nothing was written");
  EXPECT_EQ(LockFault(ActivationLockResult::kTimedOut, L"C:\\Vandrel\\ActiveInfo.txt",
                      CliLanguage::kEnglish),
            L"another program held the lock file \"C:\\Vandrel\\Quorvin.ActivationFile.lock\" "
            L"for over 30 seconds; nothing was written");
  EXPECT_EQ(ExtendedPrefixFault(CliLanguage::kEnglish),
            L"the path begins with \"\\\\?\\\", a prefix that is not taken; give the path "
            L"without it");
}

// The refusals the pipeline decides name what they refuse; kNone adds no line.
TEST(PathRefusalCause, NamesWhatWasRefused) {
  // The 3 characters of "C:\" plus 245 make 248, one over the 247 the message states.
  const std::wstring folder248 = L"C:\\" + std::wstring(245, L'b');
  struct Case {
    PathRefusal refusal;
    std::wstring refused;
    std::wstring cause;
  };
  // kNone gives an empty cause, which means no line is added.
  const Case cases[] = {
      {PathRefusal::kNone, L"", L""},
      {PathRefusal::kReservedName, L"nul.txt",
       L"\"nul.txt\" is a name Windows keeps for a device (CON, PRN, AUX, NUL, COM1 to COM9, "
       L"LPT1 to LPT9), so no file or folder may have it; nothing was made"},
      {PathRefusal::kBlankOrDotAtEnd, L"a ",
       L"the name \"a \" ends in a blank or a dot, which Windows would drop; nothing was made"},
      {PathRefusal::kFolderNeedsLongPaths, folder248,
       L"the folder \"" + folder248 +
           L"\" is 248 characters long; Windows makes folders of over 247 characters only where "
           L"long paths are turned on (LongPathsEnabled); nothing was made"},
      {PathRefusal::kLink, L"C:\\Vandrel",
       L"\"C:\\Vandrel\" is a link (a junction, symbolic link or mount point); a run with "
       L"administrator's rights writes through no link, since another account may have made it; "
       L"nothing was written"},
      {PathRefusal::kUnchecked, L"C:\\Vandrel",
       L"\"C:\\Vandrel\" could not be opened to make sure that it is no link; a run with "
       L"administrator's rights writes only where it can; nothing was written"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathRefusalCause(c.refusal, c.refused, CliLanguage::kEnglish), c.cause);
    // kNone is skipped because an empty text has nothing to match in Chinese.
    if (c.refusal != PathRefusal::kNone) {
      EXPECT_TRUE(SayTheSame(PathRefusalCause(c.refusal, c.refused, CliLanguage::kEnglish),
                             PathRefusalCause(c.refusal, c.refused, CliLanguage::kChinese)));
    }
  }
}

// Every cause, the full disk's and the path length's included, says in Chinese what it says
// in English.
TEST(PathCauses, ChineseSaysWhatEnglishSays) {
  const auto inBoth = [](const std::wstring& typed, auto cause) {
    SCOPED_TRACE(testing::PrintToString(typed));
    EXPECT_TRUE(SayTheSame(cause(CliLanguage::kEnglish), cause(CliLanguage::kChinese)));
  };
  for (const CauseCase& c : FolderCases()) {
    inBoth(c.typed, [&](CliLanguage language) {
      // Each language gets its own fresh inspector, so both answers start from the same state.
      CFakeInspector inspector;
      return FolderFailureCause(c.typed, Seen(c.typed), inspector, language);
    });
  }
  // Running the write cases again with 4096 free brings the full-disk cause into the comparison
  // through new.txt.
  for (const std::uint64_t freeBytes : {UINT64_MAX, std::uint64_t{4096}}) {
    for (const CauseCase& c : WriteCases()) {
      inBoth(c.typed, [&](CliLanguage language) {
        CFakeInspector inspector;
        inspector.m_freeBytes = freeBytes;
        return WriteFailureCause(c.typed, Seen(c.typed), 9900, inspector, language);
      });
    }
  }
  inBoth(L"a long path", [](CliLanguage language) { return PathLengthFault(250, 260, language); });
  inBoth(L"\\\\?\\C:\\a.txt", ExtendedPrefixFault);
  for (const ActivationLockResult lock :
       {ActivationLockResult::kUnavailable, ActivationLockResult::kTimedOut}) {
    inBoth(L"the lock",
           [&](CliLanguage language) { return LockFault(lock, L"C:\\a\\b.txt", language); });
  }
}

}  // namespace
