#include "activation/pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "activation/document.h"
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
  EXPECT_EQ(machine.calls, (CallLog{"to narrow", "first address",  "device address", "os",
                                    "cpu",       "memory",         "disk",           "seal",
                                    "to wide",   "temporary name", "to wide",        "is directory",
                                    "lock",      "can replace",    "temporary name", "open",
                                    "write",     "flush",          "close",          "move",
                                    "unlock"}));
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
