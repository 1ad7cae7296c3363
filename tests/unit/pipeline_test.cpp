#include "activation/pipeline.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "activation/document.h"
#include "tests/unit/fake_platform.h"

namespace {

// Directories refuse names with "?" as Windows does; files refuse directories, names with
// "?" and what a test blocks.
class CPipelinePlatform : public CFakePlatform {
 public:
  CPipelinePlatform() { m_directories = {L"C:"}; }

  bool MakeDirectory(const std::wstring& path) override {
    if (path.find(L'?') != std::wstring::npos) m_refused.insert(path);
    return CFakePlatform::MakeDirectory(path);
  }
  bool CanReplaceFile(const std::string& path) override {
    const std::wstring wide(path.begin(), path.end());
    if (path.empty() || path.back() == '\\' || path.find('?') != std::string::npos) return false;
    // A trailing backslash is the directory itself.
    if (IsExistingDirectory(wide)) return false;
    return CFakePlatform::CanReplaceFile(path);
  }

  int AddressReads() const {
    int reads = 0;
    for (const std::string& call : m_calls) reads += call.find("address") != std::string::npos;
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
      {"1,023 bytes are a path",
       L"C:\\" + std::wstring(1020, L'a'),
       GenerationOutcome::kSuccess,
       {},
       {{kKeep, "old"}, {"C:\\" + std::string(1020, 'a'), "U0VBTEVE"}}},
      {"1,024 bytes are too long",
       L"C:\\" + std::wstring(1021, L'a'),
       GenerationOutcome::kPathTooLong,
       {},
       {{kKeep, "old"}}},
  };
  for (const FieldCase& c : cases) {
    CPipelinePlatform platform;
    platform.m_files[kKeep] = "old";
    CRecordingSink sink;
    EXPECT_EQ(GenerateFromPathField(c.field.c_str(), platform, sink), c.outcome) << c.name;
    ASSERT_EQ(sink.m_outcomes, std::vector<GenerationOutcome>{c.outcome}) << c.name;
    EXPECT_EQ(sink.m_texts[0], OutcomeMessage(c.outcome)) << c.name;
    EXPECT_EQ(platform.m_made, c.directoriesMade) << c.name;
    EXPECT_EQ(platform.m_files, c.files) << c.name;
    const bool refusedEarly =
        c.outcome == GenerationOutcome::kEmptyPath || c.outcome == GenerationOutcome::kPathTooLong;
    EXPECT_EQ(platform.AddressReads(), refusedEarly ? 0 : 2) << c.name;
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
    CPipelinePlatform platform;
    platform.m_firstAddress = c.first;
    platform.m_deviceAddress = c.device;
    CRecordingSink sink;
    EXPECT_EQ(GenerateActivationFile("C:\\Vandrel\\ActiveInfo.txt", platform, sink),
              GenerationOutcome::kInvalidDevice)
        << c.name;
    EXPECT_EQ(sink.m_outcomes, std::vector<GenerationOutcome>{GenerationOutcome::kInvalidDevice})
        << c.name;
    EXPECT_TRUE(platform.m_sealedDocuments.empty()) << c.name;
    EXPECT_EQ(platform.m_calls, (std::vector<std::string>{"first address", "device address"}))
        << c.name;
    EXPECT_TRUE(platform.m_made.empty()) << c.name;
    EXPECT_TRUE(platform.m_files.empty()) << c.name;
  }
}

TEST(GenerateActivationFile, NothingSealedWritesNothingAndSaysSo) {
  CPipelinePlatform platform;
  platform.m_sealedText = "";
  platform.m_files["C:\\Vandrel\\ActiveInfo.txt"] = "previous";
  platform.m_directories.insert(L"C:\\Vandrel");
  CRecordingSink sink;
  EXPECT_EQ(GenerateActivationFile("C:\\Vandrel\\ActiveInfo.txt", platform, sink),
            GenerationOutcome::kSealFailed);
  EXPECT_EQ(sink.m_texts, std::vector<std::string>{"激活信息文件生成失败！"});
  EXPECT_EQ(platform.m_files, (Files{{"C:\\Vandrel\\ActiveInfo.txt", "previous"}}));
  EXPECT_TRUE(platform.m_made.empty());
}

TEST(GenerateActivationFile, AFailedWriteKeepsThePreviousFile) {
  CPipelinePlatform platform;
  platform.m_files["C:\\keep.txt"] = "previous";
  platform.m_failWrite = true;
  CRecordingSink sink;
  EXPECT_EQ(GenerateActivationFile("C:\\keep.txt", platform, sink),
            GenerationOutcome::kWriteFailed);
  EXPECT_EQ(platform.m_files, (Files{{"C:\\keep.txt", "previous"}}));
}

TEST(GenerateActivationFile, SealsTheDocumentOfBothAddressesAndTheirFingerprints) {
  CPipelinePlatform platform;
  CRecordingSink sink;
  GenerateActivationFile("C:\\keep.txt", platform, sink);
  ASSERT_EQ(platform.m_sealedDocuments.size(), 1u);
  ActivationDocumentValues values;
  values.macAddress = "66-77-88-99-AA-BB";
  values.deviceFingerPrint = "a594ab2d3330731a7354625a7abc4859";
  values.firstMacAddress = "00-11-22-33-44-55";
  values.firstDeviceFinger = "88440ff9dd5d5c6819d6d4652279a1bc";
  values.osVersion = "windows 7 6.1";
  values.cpuModel = "Example Processor 2.40GHz";
  values.memoryInfo = "total 7.88 GB";
  values.diskInfo = "Serial 1:EXAMPLE0001\r\n";
  EXPECT_EQ(platform.m_sealedDocuments[0], BuildActivationDocument(values));
  // Each fact reader gets a clear buffer of its own, and they are asked in this order.
  EXPECT_TRUE(platform.m_factBuffersWereClear);
  EXPECT_EQ(platform.m_calls,
            (std::vector<std::string>{"first address", "device address", "os", "cpu", "memory",
                                      "disk", "seal", "lock", "unlock"}));
}

TEST(GenerateActivationFile, ANarrowPathOverItsBufferIsRefused) {
  CPipelinePlatform platform;
  CRecordingSink sink;
  const std::string path = "C:\\" + std::string(1021, 'a');
  EXPECT_EQ(GenerateActivationFile(path.c_str(), platform, sink), GenerationOutcome::kPathTooLong);
  EXPECT_EQ(platform.AddressReads(), 0);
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
