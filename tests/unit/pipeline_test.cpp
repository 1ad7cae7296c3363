#include "activation/pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "activation/document.h"
#include "activation/path_parts.h"
#include "tests/unit/fake_seams.h"

namespace {

// Directories refuse names with "?" as Windows does; files refuse directories, names with
// "?" and what a test blocks.
class CPipelineFileStore : public CFakeFileStore {
 public:
  explicit CPipelineFileStore(CallLog& calls) : CFakeFileStore(calls) { m_directories = {L"C:"}; }

  bool MakeDirectory(const std::wstring& path) override {
    if (path.find(L'?') != std::wstring::npos) m_refused.insert(path);
    return CFakeFileStore::MakeDirectory(path);
  }
  bool CanReplaceFile(const std::string& path) override {
    const std::wstring wide(path.begin(), path.end());
    if (path.empty() || path.back() == '\\' || path.find('?') != std::string::npos) return false;
    // A trailing backslash is the directory itself.
    if (m_directories.count(wide) > 0) return false;
    return CFakeFileStore::CanReplaceFile(path);
  }
};

// The three seams of one generation, writing to one call log.
struct CMachine {
  CallLog calls;
  CFakeDeviceFacts facts{calls};
  CFakeSealer sealer{calls};
  CPipelineFileStore files{calls};

  GenerationOutcome FromField(const std::wstring& field, CMessageSink& sink,
                              FileCallNames* names = nullptr) {
    return GenerateFromPathField(field.c_str(), facts, sealer, files, sink, names);
  }
  GenerationOutcome FromNarrow(const std::string& path, CMessageSink& sink) {
    return GenerateActivationFile(path.c_str(), facts, sealer, files, sink);
  }
  int AddressReads() const {
    int reads = 0;
    for (const std::string& call : calls) reads += call.find("address") != std::string::npos;
    return reads;
  }
};

class CRecordingSink : public CMessageSink {
 public:
  void ShowMessage(GenerationOutcome outcome, const char* utf8Text) override {
    m_outcomes.push_back(outcome);
    m_texts.push_back(utf8Text);
  }
  std::vector<GenerationOutcome> m_outcomes;
  std::vector<std::string> m_texts;
};

using Files = std::map<std::string, std::string>;

struct FieldCase {
  const char* name;
  std::wstring field;
  GenerationOutcome outcome;
  std::vector<std::wstring> directoriesMade;
  Files files;  // afterwards; C:\keep.txt is there before
};

TEST(GenerateFromPathField, OutcomesAndWhatTheyLeaveBehind) {
  const std::string kKeep = "C:\\keep.txt";
  const FieldCase cases[] = {
      {"default path makes its directory",
       L"C:\\Vandrel\\ActiveInfo.txt",
       GenerationOutcome::kSuccess,
       {L"C:\\Vandrel"},
       {{kKeep, "old"}, {"C:\\Vandrel\\ActiveInfo.txt", "U0VBTEVE"}}},
      {"existing file is replaced",
       L"C:\\keep.txt",
       GenerationOutcome::kSuccess,
       {},
       {{kKeep, "U0VBTEVE"}}},
      {"empty field", L"", GenerationOutcome::kEmptyPath, {}, {{kKeep, "old"}}},
      {"blanks are a bare file name",
       L"  ",
       GenerationOutcome::kDirectoryFailed,
       {},
       {{kKeep, "old"}}},
      {"bare file name",
       L"ActiveInfo.txt",
       GenerationOutcome::kDirectoryFailed,
       {},
       {{kKeep, "old"}}},
      {"trailing backslash",
       L"C:\\a\\b\\",
       GenerationOutcome::kWriteFailed,
       {L"C:\\a", L"C:\\a\\b"},
       {{kKeep, "old"}}},
      {"missing drive", L"Q:\\x\\a.txt", GenerationOutcome::kDirectoryFailed, {}, {{kKeep, "old"}}},
      {"outside the code page in the directory part",
       L"C:\\\x6D4B\x8BD5\\a.txt",
       GenerationOutcome::kDirectoryFailed,
       {L"C:\\??"},
       {{kKeep, "old"}}},
      {"outside the code page in the file name",
       L"C:\\Vandrel\\\x6D4B.txt",
       GenerationOutcome::kWriteFailed,
       {L"C:\\Vandrel"},
       {{kKeep, "old"}}},
      {"1,023 bytes pass the narrow path's size, not the file calls'",
       L"C:\\" + std::wstring(1020, L'a'),
       GenerationOutcome::kWriteFailed,
       {},
       {{kKeep, "old"}}},
      {"1,024 bytes are too long",
       L"C:\\" + std::wstring(1021, L'a'),
       GenerationOutcome::kPathTooLong,
       {},
       {{kKeep, "old"}}},
  };
  for (const FieldCase& c : cases) {
    CMachine machine;
    machine.files.m_files[kKeep] = "old";
    CRecordingSink sink;
    EXPECT_EQ(machine.FromField(c.field, sink), c.outcome) << c.name;
    ASSERT_EQ(sink.m_outcomes, std::vector<GenerationOutcome>{c.outcome}) << c.name;
    EXPECT_EQ(sink.m_texts[0], OutcomeMessage(c.outcome)) << c.name;
    EXPECT_EQ(machine.files.m_made, c.directoriesMade) << c.name;
    EXPECT_EQ(machine.files.m_files, c.files) << c.name;
    const bool refusedEarly =
        c.outcome == GenerationOutcome::kEmptyPath || c.outcome == GenerationOutcome::kPathTooLong;
    EXPECT_EQ(machine.AddressReads(), refusedEarly ? 0 : 2) << c.name;
  }
}

TEST(GenerateActivationFile, InvalidAddressesStopBeforeAnythingIsMade) {
  struct Case {
    const char* name;
    const char* first;
    const char* device;
  };
  const Case cases[] = {
      {"no adapter", "", ""},
      {"device address empty", "00-11-22-33-44-55", ""},
      {"first address all zero", "00-00-00-00-00-00", "66-77-88-99-AA-BB"},
      {"both bad, one message", "00:11:22:33:44:55", "00-00-00-00-00-00"},
  };
  for (const Case& c : cases) {
    CMachine machine;
    machine.facts.m_firstAddress = c.first;
    machine.facts.m_deviceAddress = c.device;
    CRecordingSink sink;
    EXPECT_EQ(machine.FromNarrow("C:\\Vandrel\\ActiveInfo.txt", sink),
              GenerationOutcome::kInvalidDevice)
        << c.name;
    EXPECT_EQ(sink.m_outcomes, std::vector<GenerationOutcome>{GenerationOutcome::kInvalidDevice})
        << c.name;
    EXPECT_TRUE(machine.sealer.m_sealedDocuments.empty()) << c.name;
    EXPECT_EQ(machine.calls, (CallLog{"first address", "device address"})) << c.name;
    EXPECT_TRUE(machine.files.m_made.empty()) << c.name;
    EXPECT_TRUE(machine.files.m_files.empty()) << c.name;
  }
}

TEST(GenerateActivationFile, NothingSealedWritesNothingAndSaysSo) {
  CMachine machine;
  machine.sealer.m_sealedText = "";
  machine.files.m_files["C:\\Vandrel\\ActiveInfo.txt"] = "previous";
  machine.files.m_directories.insert(L"C:\\Vandrel");
  CRecordingSink sink;
  EXPECT_EQ(machine.FromNarrow("C:\\Vandrel\\ActiveInfo.txt", sink),
            GenerationOutcome::kSealFailed);
  EXPECT_EQ(sink.m_texts, std::vector<std::string>{"激活信息文件生成失败！"});
  EXPECT_EQ(machine.files.m_files, (Files{{"C:\\Vandrel\\ActiveInfo.txt", "previous"}}));
  EXPECT_TRUE(machine.files.m_made.empty());
}

TEST(GenerateActivationFile, AFailedWriteKeepsThePreviousFile) {
  CMachine machine;
  machine.files.m_files["C:\\keep.txt"] = "previous";
  machine.files.m_failWrite = true;
  CRecordingSink sink;
  EXPECT_EQ(machine.FromNarrow("C:\\keep.txt", sink), GenerationOutcome::kWriteFailed);
  EXPECT_EQ(machine.files.m_files, (Files{{"C:\\keep.txt", "previous"}}));
}

TEST(GenerateFromPathField, SealsTheDocumentOfBothAddressesAndTheirFingerprints) {
  CMachine machine;
  CRecordingSink sink;
  FileCallNames names;
  EXPECT_EQ(machine.FromField(L"C:\\keep.txt", sink, &names), GenerationOutcome::kSuccess);
  ASSERT_EQ(machine.sealer.m_sealedDocuments.size(), 1u);
  ActivationDocumentValues values;
  values.macAddress = "66-77-88-99-AA-BB";
  values.deviceFingerPrint = "a594ab2d3330731a7354625a7abc4859";
  values.firstMacAddress = "00-11-22-33-44-55";
  values.firstDeviceFinger = "88440ff9dd5d5c6819d6d4652279a1bc";
  values.osVersion = "windows 7 6.1";
  values.cpuModel = "Example Processor 2.40GHz";
  values.memoryInfo = "total 7.88 GB";
  values.diskInfo = "Serial 1:EXAMPLE0001\r\n";
  EXPECT_EQ(machine.sealer.m_sealedDocuments[0], BuildActivationDocument(values));
  // Each fact reader gets a clear buffer of its own, and the seams are asked in this order.
  EXPECT_TRUE(machine.facts.m_buffersWereClear);
  EXPECT_EQ(
      machine.calls,
      (CallLog{"to narrow",    "first address",  "device address", "os",      "cpu",
               "memory",       "disk",           "seal",           "to wide", "temporary name",
               "to wide",      "elevated",       "is directory",   "lock",    "can replace",
               "remove stale", "temporary name", "open",           "write",   "flush",
               "close",        "move",           "unlock",         "release"}));
  EXPECT_EQ(names.path, L"C:\\keep.txt");
  EXPECT_EQ(names.temporaryLength, 15u);
  EXPECT_FALSE(names.tooLong);
}

TEST(GenerateActivationFile, ANarrowPathOverItsBufferIsRefused) {
  CMachine machine;
  CRecordingSink sink;
  EXPECT_EQ(machine.FromNarrow("C:\\" + std::string(1021, 'a'), sink),
            GenerationOutcome::kPathTooLong);
  EXPECT_EQ(machine.AddressReads(), 0);
}

// The file calls take 259 characters in a name, the temporary file's being the longer,
// unless the system allows long paths; then whatever the narrow path holds is written.
TEST(GenerateFromPathField, NamesTooLongForTheFileCallsAreRefusedBeforeAnyDirectory) {
  struct Case {
    const char* name;
    std::wstring field;
    bool longPaths;  // what the store says
    GenerationOutcome outcome;
    bool tooLong;
  };
  const std::wstring folder = L"C:\\new\\";
  const std::wstring longest = folder + std::wstring(kNarrowPathSize - 1 - folder.size(), L'a');
  const Case cases[] = {
      {"the temporary name fits exactly", folder + std::wstring(259 - 7 - 4, L'a'), false,
       GenerationOutcome::kSuccess, false},
      {"the temporary name is one over", folder + std::wstring(259 - 7 - 4 + 1, L'a'), false,
       GenerationOutcome::kWriteFailed, true},
      {"300 characters", folder + std::wstring(300 - 7, L'a'), false,
       GenerationOutcome::kWriteFailed, true},
      {"300 characters, long paths allowed", folder + std::wstring(300 - 7, L'a'), true,
       GenerationOutcome::kSuccess, false},
      {"1,023 bytes, long paths allowed", longest, true, GenerationOutcome::kSuccess, false},
  };
  for (const Case& c : cases) {
    CMachine machine;
    machine.files.m_longPaths = c.longPaths;
    CRecordingSink sink;
    FileCallNames names;
    EXPECT_EQ(machine.FromField(c.field, sink, &names), c.outcome) << c.name;
    EXPECT_EQ(sink.m_outcomes, std::vector<GenerationOutcome>{c.outcome}) << c.name;
    EXPECT_EQ(names.tooLong, c.tooLong) << c.name;
    EXPECT_EQ(names.path, c.field) << c.name;
    EXPECT_EQ(names.temporaryLength, c.field.size() + 4) << c.name;
    EXPECT_EQ(machine.files.m_made.empty(), c.tooLong) << c.name;
    EXPECT_EQ(machine.files.m_opened, !c.tooLong) << c.name;
    const std::string narrow(c.field.begin(), c.field.end());
    EXPECT_EQ(machine.files.m_files.count(narrow), c.tooLong ? 0u : 1u) << c.name;
  }
}

// The directory steps have no rule for "\\?\": such a path is refused, whatever its length,
// before anything is made, and the front-end is told why.
TEST(GenerateFromPathField, AnExtendedLengthPrefixIsRefusedBeforeAnyDirectory) {
  for (const bool longPaths : {false, true}) {
    CMachine machine;
    machine.files.m_longPaths = longPaths;
    CRecordingSink sink;
    FileCallNames names;
    EXPECT_EQ(machine.FromField(L"\\\\?\\C:\\Vandrel\\ActiveInfo.txt", sink, &names),
              GenerationOutcome::kWriteFailed)
        << longPaths;
    EXPECT_TRUE(names.extendedPrefix) << longPaths;
    EXPECT_FALSE(names.tooLong) << longPaths;
    EXPECT_TRUE(machine.files.m_made.empty()) << longPaths;
    EXPECT_FALSE(machine.files.m_opened) << longPaths;
  }
  // A "?" further on is only a character no name may hold.
  CMachine machine;
  CRecordingSink sink;
  FileCallNames names;
  machine.FromField(L"C:\\\\?\\a.txt", sink, &names);
  EXPECT_FALSE(names.extendedPrefix);
}

// How the wait for the lock ended reaches the front-end; the previous file stays.
TEST(GenerateFromPathField, ALockThatCannotBeHadEndsInTheWriteOutcome) {
  for (const ActivationLockResult result :
       {ActivationLockResult::kUnavailable, ActivationLockResult::kTimedOut}) {
    CMachine machine;
    machine.files.m_files["C:\\keep.txt"] = "old";
    machine.files.m_lockResult = result;
    CRecordingSink sink;
    FileCallNames names;
    EXPECT_EQ(machine.FromField(L"C:\\keep.txt", sink, &names), GenerationOutcome::kWriteFailed);
    EXPECT_EQ(names.lock, result);
    EXPECT_EQ(machine.files.m_files, (Files{{"C:\\keep.txt", "old"}}));
  }
}

// Names Windows would turn into something else (a device, a name without its last blank or
// dot) are refused before any folder is made, with the name for the front-end to show.
TEST(GenerateFromPathField, NamesWindowsWouldNotTakeAsTypedAreRefusedBeforeAnything) {
  struct Case {
    std::wstring field;
    GenerationOutcome outcome;
    PathRefusal refusal;
    std::wstring refused;
  };
  const Case cases[] = {
      {L"C:\\x\\CON", GenerationOutcome::kWriteFailed, PathRefusal::kReservedName, L"CON"},
      {L"C:\\x\\nul.txt", GenerationOutcome::kWriteFailed, PathRefusal::kReservedName, L"nul.txt"},
      {L"C:\\x\\Com1 .log", GenerationOutcome::kWriteFailed, PathRefusal::kReservedName,
       L"Com1 .log"},
      {L"C:\\aux\\a.txt", GenerationOutcome::kDirectoryFailed, PathRefusal::kReservedName, L"aux"},
      {L"C:\\x\\conin$", GenerationOutcome::kWriteFailed, PathRefusal::kReservedName, L"conin$"},
      {L"C:\\a \\b.txt", GenerationOutcome::kDirectoryFailed, PathRefusal::kBlankOrDotAtEnd, L"a "},
      {L"C:\\x\\a.\\b.txt", GenerationOutcome::kDirectoryFailed, PathRefusal::kBlankOrDotAtEnd,
       L"a."},
      {L"C:\\x\\b.txt.", GenerationOutcome::kWriteFailed, PathRefusal::kBlankOrDotAtEnd, L"b.txt."},
      {L"C:\\x\\b.txt ", GenerationOutcome::kWriteFailed, PathRefusal::kBlankOrDotAtEnd, L"b.txt "},
      // Names that only look like those.
      {L"C:\\x\\CONSOLE.txt", GenerationOutcome::kSuccess, PathRefusal::kNone, L""},
      {L"C:\\x\\COM0.txt", GenerationOutcome::kSuccess, PathRefusal::kNone, L""},
      {L"C:\\x\\ .txt", GenerationOutcome::kSuccess, PathRefusal::kNone, L""},
      {L"C:\\x\\.\\a.txt", GenerationOutcome::kSuccess, PathRefusal::kNone, L""},
  };
  for (const Case& c : cases) {
    CMachine machine;
    CRecordingSink sink;
    FileCallNames names;
    const std::string field(c.field.begin(), c.field.end());
    EXPECT_EQ(machine.FromField(c.field, sink, &names), c.outcome) << field;
    EXPECT_EQ(names.refusal, c.refusal) << field;
    EXPECT_EQ(names.refused, c.refused) << field;
    if (c.outcome != GenerationOutcome::kSuccess) {
      EXPECT_TRUE(machine.files.m_made.empty()) << field;
      EXPECT_FALSE(machine.files.m_opened) << field;
    }
  }
}

// CreateDirectoryW takes 247 characters unless long paths are allowed: a folder to make
// beyond that is refused before the first one is made, naming the first such folder.
TEST(GenerateFromPathField, AFolderOnlyLongPathsCouldMakeIsRefusedBeforeAnyDirectory) {
  const std::wstring base = L"C:\\" + std::wstring(240, L'b');  // 243 characters
  const std::wstring folder248 = base + L"\\" + std::wstring(4, L'c');
  const std::wstring folder247 = base + L"\\" + std::wstring(3, L'c');
  struct Case {
    const char* name;
    std::wstring folder;
    bool longPaths;
    bool existing;
    GenerationOutcome outcome;
  };
  const Case cases[] = {
      {"248 characters to make", folder248, false, false, GenerationOutcome::kDirectoryFailed},
      {"247 characters to make", folder247, false, false, GenerationOutcome::kSuccess},
      {"248 characters there already", folder248, false, true, GenerationOutcome::kSuccess},
      {"248 characters, long paths allowed", folder248, true, false, GenerationOutcome::kSuccess},
      {"251 characters below a 248", folder248 + L"\\dd", false, false,
       GenerationOutcome::kDirectoryFailed},
  };
  for (const Case& c : cases) {
    CMachine machine;
    machine.files.m_longPaths = c.longPaths;
    if (c.existing) machine.files.m_directories.insert({base, c.folder});
    CRecordingSink sink;
    FileCallNames names;
    EXPECT_EQ(machine.FromField(c.folder + L"\\a", sink, &names), c.outcome) << c.name;
    const bool refused = c.outcome == GenerationOutcome::kDirectoryFailed;
    EXPECT_EQ(names.refusal, refused ? PathRefusal::kFolderNeedsLongPaths : PathRefusal::kNone)
        << c.name;
    EXPECT_EQ(names.refused, refused ? folder248 : L"") << c.name;
    EXPECT_EQ(machine.files.m_made.empty(), refused || c.existing) << c.name;
  }
}

// An elevated run follows no link: one there already is refused before anything is made,
// one put in place of a folder it made is refused before the file; every folder stays held
// until the file is in place. An unelevated run asks nothing of links.
TEST(GenerateFromPathField, AnElevatedRunWritesThroughNoLink) {
  const std::string kTarget = "C:\\Vandrel\\sub\\ActiveInfo.txt";
  struct Case {
    const char* name;
    bool elevated;
    std::set<std::wstring> links, unchecked, linkedOnceMade;
    bool folderThere;  // C:\Vandrel
    GenerationOutcome outcome;
    PathRefusal refusal;
    std::wstring refused;
    std::vector<std::wstring> made;
  };
  const Case cases[] = {
      {"unelevated, through the link as before",
       false,
       {L"C:\\Vandrel"},
       {},
       {},
       true,
       GenerationOutcome::kSuccess,
       PathRefusal::kNone,
       L"",
       {L"C:\\Vandrel\\sub"}},
      {"elevated, no link",
       true,
       {},
       {},
       {},
       false,
       GenerationOutcome::kSuccess,
       PathRefusal::kNone,
       L"",
       {L"C:\\Vandrel", L"C:\\Vandrel\\sub"}},
      {"elevated, the folder is a link",
       true,
       {L"C:\\Vandrel"},
       {},
       {},
       true,
       GenerationOutcome::kWriteFailed,
       PathRefusal::kLink,
       L"C:\\Vandrel",
       {}},
      {"elevated, the folder cannot be looked at",
       true,
       {},
       {L"C:\\Vandrel"},
       {},
       true,
       GenerationOutcome::kWriteFailed,
       PathRefusal::kUnchecked,
       L"C:\\Vandrel",
       {}},
      {"elevated, a link in place of a folder just made",
       true,
       {},
       {},
       {L"C:\\Vandrel\\sub"},
       true,
       GenerationOutcome::kWriteFailed,
       PathRefusal::kLink,
       L"C:\\Vandrel\\sub",
       {L"C:\\Vandrel\\sub"}},
      {"elevated, the file is a link",
       true,
       {L"C:\\Vandrel\\sub\\ActiveInfo.txt"},
       {},
       {},
       true,
       GenerationOutcome::kWriteFailed,
       PathRefusal::kLink,
       L"C:\\Vandrel\\sub\\ActiveInfo.txt",
       {L"C:\\Vandrel\\sub"}},
  };
  for (const Case& c : cases) {
    CMachine machine;
    machine.files.m_elevated = c.elevated;
    machine.files.m_links = c.links;
    machine.files.m_unchecked = c.unchecked;
    machine.files.m_linkedOnceMade = c.linkedOnceMade;
    if (c.folderThere) machine.files.m_directories.insert(L"C:\\Vandrel");
    CRecordingSink sink;
    FileCallNames names;
    const std::wstring field(kTarget.begin(), kTarget.end());
    EXPECT_EQ(machine.FromField(field, sink, &names), c.outcome) << c.name;
    EXPECT_EQ(names.refusal, c.refusal) << c.name;
    EXPECT_EQ(names.refused, c.refused) << c.name;
    EXPECT_EQ(machine.files.m_made, c.made) << c.name;
    const bool written = c.outcome == GenerationOutcome::kSuccess;
    EXPECT_EQ(machine.files.m_files.count(kTarget), written ? 1u : 0u) << c.name;
    EXPECT_EQ(machine.files.m_opened, written) << c.name;
    const bool held = std::count(machine.calls.begin(), machine.calls.end(), "hold") > 0;
    EXPECT_EQ(held, c.elevated) << c.name;
    // Held from before the first folder step until after the replace.
    EXPECT_EQ(machine.calls.back(), "release") << c.name;
    if (c.elevated && written) {
      EXPECT_EQ(machine.files.m_released,
                (std::vector<std::wstring>{L"C:\\Vandrel", L"C:\\Vandrel\\sub"}))
          << c.name;
    }
  }
}

// A path typed with "/" is the path with "\": its folders are made and, in an elevated run,
// looked at; "C:\Vandrel/ActiveInfo.txt" must not pass the link C:\Vandrel by a spelling.
TEST(GenerateFromPathField, SlashesNameTheFoldersBackslashesWould) {
  struct Case {
    const char* name;
    std::wstring field;
    bool elevated;
    bool linked;  // C:\Vandrel is there, a link
    GenerationOutcome outcome;
    std::vector<std::wstring> made;
    Files files;
    PathRefusal refusal;
  };
  const Case cases[] = {
      {"a new folder",
       L"C:/Vandrel2/ActiveInfo.txt",
       false,
       false,
       GenerationOutcome::kSuccess,
       {L"C:\\Vandrel2"},
       {{"C:\\Vandrel2\\ActiveInfo.txt", "U0VBTEVE"}},
       PathRefusal::kNone},
      {"a new folder, elevated",
       L"C:/Vandrel2\\sub/ActiveInfo.txt",
       true,
       false,
       GenerationOutcome::kSuccess,
       {L"C:\\Vandrel2", L"C:\\Vandrel2\\sub"},
       {{"C:\\Vandrel2\\sub\\ActiveInfo.txt", "U0VBTEVE"}},
       PathRefusal::kNone},
      {"the link, after a backslash",
       L"C:\\Vandrel/ActiveInfo.txt",
       true,
       true,
       GenerationOutcome::kWriteFailed,
       {},
       {},
       PathRefusal::kLink},
      {"the link, after a slash",
       L"C:/Vandrel/sub/ActiveInfo.txt",
       true,
       true,
       GenerationOutcome::kWriteFailed,
       {},
       {},
       PathRefusal::kLink},
  };
  for (const Case& c : cases) {
    CMachine machine;
    machine.files.m_elevated = c.elevated;
    if (c.linked) {
      machine.files.m_directories.insert(L"C:\\Vandrel");
      machine.files.m_links = {L"C:\\Vandrel"};
    }
    CRecordingSink sink;
    FileCallNames names;
    EXPECT_EQ(machine.FromField(c.field, sink, &names), c.outcome) << c.name;
    EXPECT_EQ(names.path, WithBackslashes(c.field)) << c.name;
    EXPECT_EQ(names.refusal, c.refusal) << c.name;
    if (c.refusal != PathRefusal::kNone) {
      EXPECT_EQ(names.refused, L"C:\\Vandrel") << c.name;
    }
    EXPECT_EQ(machine.files.m_made, c.made) << c.name;
    EXPECT_EQ(machine.files.m_files, c.files) << c.name;
  }
  // A narrow path handed in by itself follows the same rule.
  CMachine machine;
  CRecordingSink sink;
  EXPECT_EQ(machine.FromNarrow("C:/a/b.txt", sink), GenerationOutcome::kSuccess);
  EXPECT_EQ(machine.files.m_files, (Files{{"C:\\a\\b.txt", "U0VBTEVE"}}));
  // The lock is the one of the folder written to, by the same spelling.
  EXPECT_EQ(machine.files.m_lockedPaths, std::vector<std::string>{"C:\\a\\b.txt"});
}

// Under the lock no writer is in the middle of a write: what dead writers left beside any
// target of the folder goes, a running writer's and other folders' files stay.
TEST(GenerateFromPathField, TemporariesOfWritersNoLongerRunningAreRemoved) {
  CMachine machine;
  machine.files.m_directories.insert(L"C:\\Vandrel");
  machine.files.m_runningWriters = {14};
  machine.files.m_files = {{"C:\\Vandrel\\ActiveInfo.txt.~12.tmp", "killed"},
                           {"C:\\Vandrel\\other.txt.~13.tmp", "killed"},
                           {"C:\\Vandrel\\live.txt.~14.tmp", "running"},
                           {"C:\\Vandrel\\notes.~x.tmp", "a user's"},
                           {"C:\\elsewhere\\a.txt.~12.tmp", "another folder"}};
  CRecordingSink sink;
  EXPECT_EQ(machine.FromField(L"C:\\Vandrel\\ActiveInfo.txt", sink), GenerationOutcome::kSuccess);
  EXPECT_EQ(machine.files.m_files, (Files{{"C:\\Vandrel\\ActiveInfo.txt", "U0VBTEVE"},
                                          {"C:\\Vandrel\\live.txt.~14.tmp", "running"},
                                          {"C:\\Vandrel\\notes.~x.tmp", "a user's"},
                                          {"C:\\elsewhere\\a.txt.~12.tmp", "another folder"}}));
}

// The temporary name fits wherever the target's fits: the name is cut at its end rather
// than the temporary run over a name's 255 characters or the file calls' 259.
TEST(TemporaryPathBeside, FitsWhereverTheTargetFits) {
  const std::wstring suffix = L".~1234.tmp";                              // 10 characters
  const std::wstring folder = L"C:\\" + std::wstring(241, L'f') + L"\\";  // 245
  struct Case {
    const char* name;
    std::wstring path;
    std::size_t pathLimit;
    std::wstring expected;
  };
  const Case cases[] = {
      {"room for the suffix", L"C:\\Vandrel\\ActiveInfo.txt", 259,
       L"C:\\Vandrel\\ActiveInfo.txt" + suffix},
      {"a name of 250 characters", L"C:\\v\\" + std::wstring(250, L'n'), 4000,
       L"C:\\v\\" + std::wstring(245, L'n') + suffix},
      {"a name of 255 characters", L"C:\\v\\" + std::wstring(255, L'n'), 4000,
       L"C:\\v\\" + std::wstring(245, L'n') + suffix},
      {"a path of 259 characters", folder + L"ActiveInfo.txt", 259, folder + L"Acti" + suffix},
      {"a path of 259 characters, long paths", folder + L"ActiveInfo.txt", 4000,
       folder + L"ActiveInfo.txt" + suffix},
      {"no cut within a surrogate pair", folder + L"Act\xD83D\xDE00nfo.txt", 259,
       folder + L"Act" + suffix},
      {"a name shorter than the suffix keeps all of it", folder + L"a.txt", 249, folder + suffix},
  };
  for (const Case& c : cases) {
    const std::wstring temporary = TemporaryPathBeside(c.path, 1234, c.pathLimit);
    EXPECT_EQ(temporary, c.expected) << c.name;
    unsigned long writer = 0;
    EXPECT_TRUE(ParseTemporaryName(NamePart(temporary), &writer)) << c.name;
    EXPECT_EQ(writer, 1234u) << c.name;
  }
}

TEST(ParseTemporaryName, OnlyAWritersSuffixIsOne) {
  struct Case {
    std::wstring name;
    bool temporary;
    unsigned long writer;
  };
  const Case cases[] = {
      {L"ActiveInfo.txt.~4660.tmp", true, 4660},
      {L".~0.tmp", true, 0},
      {L"a.~4294967295.tmp", true, 4294967295ul},
      {L"a.~4294967296.tmp", false, 0},
      {L"a.~.tmp", false, 0},
      {L"a.~12x.tmp", false, 0},
      {L"a.~12.TMP", false, 0},
      {L"a.12.tmp", false, 0},
      {L"report.tmp", false, 0},
  };
  for (const Case& c : cases) {
    unsigned long writer = 0;
    EXPECT_EQ(ParseTemporaryName(c.name, &writer), c.temporary)
        << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(writer, c.writer) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(OutcomeMessage, TextsOfEveryOutcome) {
  const std::map<GenerationOutcome, std::string> texts = {
      {GenerationOutcome::kSuccess, "激活信息文件生成成功！"},
      {GenerationOutcome::kEmptyPath, "清先选择文件保存路径！"},
      {GenerationOutcome::kPathTooLong, "文件保存路径过长！"},
      {GenerationOutcome::kInvalidDevice, "非法设备，唯一标识符不合法！"},
      {GenerationOutcome::kSealFailed, "激活信息文件生成失败！"},
      {GenerationOutcome::kDirectoryFailed, "文件目录创建失败！"},
      {GenerationOutcome::kWriteFailed, "文件保存路径无效或无读写权限！"},
  };
  for (const auto& [outcome, text] : texts) EXPECT_EQ(OutcomeMessage(outcome), text);
}

}  // namespace
