#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opener_fixtures.h"
#include "tools/quorvin-open/many_files.h"

namespace {

std::unique_ptr<CPrivateKey> DevelopmentKey() {
  std::unique_ptr<CPrivateKey> key;
  EXPECT_EQ(LoadPrivateKey(DevelopmentPrivateKey(), &key), OpenStatus::kOpened);
  return key;
}

struct ManyRun {
  OpenStatus status;
  std::vector<std::string> lines;
};

ManyRun OpenAll(const std::vector<std::string>& paths, bool check, unsigned jobs) {
  ManyRun run;
  run.status = OpenManyFiles(paths, *DevelopmentKey(), check, jobs, [&](const std::string& line) {
    run.lines.push_back(line);
    return true;
  });
  return run;
}

Json::Value ParseLine(const std::string& line) {
  Json::Value value;
  EXPECT_TRUE(ParseJsonObject(line.data(), line.data() + line.size(), &value)) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
  return value;
}

// Good and bad files mixed: each line in argument order, with its own status, whatever the
// number of threads; a failing file stops none of the others.
class OpenManyFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string good = SealText(BuildActivationDocument(MachineValues()));
    ActivationDocumentValues edited = MachineValues();
    edited.deviceFingerPrint = FingerprintOf("edited");
    const std::string kinds[][2] = {
        {"good", good + "\r\n"},
        {"not Base64", "not Base64!"},
        {"too large", std::string(kMaxSealedFileSize + 1, 'A')},
        {"not whole blocks", "Zm9v"},
        {"edited", SealText(BuildActivationDocument(edited))},
        {"empty", ""},
        {"other machine", SealText(BuildActivationDocument(MachineValues("66-77-88-99-AA-BC")))},
    };
    const OpenStatus opened[] = {OpenStatus::kOpened,   OpenStatus::kNotBase64,
                                 OpenStatus::kTooLarge, OpenStatus::kNotWholeBlocks,
                                 OpenStatus::kOpened,   OpenStatus::kEmptyFile,
                                 OpenStatus::kOpened};
    // Enough files that the threads take turns many times.
    for (int round = 0; round < 5; ++round) {
      for (std::size_t k = 0; k < std::size(kinds); ++k) {
        const std::string name = std::to_string(round) + "-" + kinds[k][0];
        m_paths.push_back(m_folder.Write(name, kinds[k][1]));
        m_status.push_back(opened[k]);
        m_edited.push_back(k == 4);
      }
      m_paths.push_back(m_folder.PathOf("missing"));
      m_status.push_back(OpenStatus::kFileUnreadable);
      m_edited.push_back(false);
    }
  }

  CScratchFolder m_folder;
  std::vector<std::string> m_paths;
  std::vector<OpenStatus> m_status;
  std::vector<bool> m_edited;
};

TEST_F(OpenManyFilesTest, OneLinePerFileInArgumentOrder) {
  for (const bool check : {false, true}) {
    for (const unsigned jobs : {1u, 2u, 7u}) {
      const ManyRun run = OpenAll(m_paths, check, jobs);
      EXPECT_EQ(run.status, OpenStatus::kSomeNotOpened);
      ASSERT_EQ(run.lines.size(), m_paths.size());
      for (std::size_t i = 0; i < m_paths.size(); ++i) {
        const std::string where =
            m_paths[i] + (check ? " checked" : "") + ", jobs " + std::to_string(jobs);
        const Json::Value line = ParseLine(run.lines[i]);
        const OpenStatus expected = check && m_edited[i] ? OpenStatus::kCheckFailed : m_status[i];
        EXPECT_EQ(line["file"].asString(), m_paths[i]) << where;
        EXPECT_EQ(line["status"].asInt(), static_cast<int>(expected)) << where;
        if (expected == OpenStatus::kOpened) {
          EXPECT_FALSE(line.isMember("error")) << where;
        } else {
          EXPECT_EQ(line["error"].asString(), DescribeOpenStatus(expected)) << where;
        }
        EXPECT_EQ(line.isMember("findings"), expected == OpenStatus::kCheckFailed) << where;
        const bool opened = m_status[i] == OpenStatus::kOpened;
        ASSERT_EQ(line.isMember("document"), opened) << where;
        if (opened) {
          EXPECT_EQ(line["document"]["deviceInfo"]["osVersion"].asString(), "Windows 10.0")
              << where;
          EXPECT_EQ(line["document"]["sdkType"].asString(), "Lumetra") << where;
        }
      }
    }
  }
}

TEST_F(OpenManyFilesTest, AllOpenedOnlyWhenEveryFileOpened) {
  const std::vector<std::string> good = {m_paths[0], m_paths[4], m_paths[6]};
  EXPECT_EQ(OpenAll(good, false, 2).status, OpenStatus::kOpened);
  EXPECT_EQ(OpenAll(good, true, 2).status, OpenStatus::kSomeNotOpened);  // one is edited
  EXPECT_EQ(OpenAll({m_paths[0], m_paths[6]}, true, 2).status, OpenStatus::kOpened);
}

TEST_F(OpenManyFilesTest, StopsAtTheFirstLineNotWritten) {
  int written = 0;
  EXPECT_EQ(OpenManyFiles(m_paths, *DevelopmentKey(), false, 2,
                          [&](const std::string&) { return ++written < 3; }),
            OpenStatus::kOutputFailed);
  EXPECT_EQ(written, 3);
}

TEST(FileLine, MembersInTheirOrderQuotedAsTheDocumentIs) {
  const OpenedDocument opened = SealAndOpen(
      "{\"deviceInfo\" : \"{\\\"a\\\" : \\\"\\u001B\xe6\xbf\x80\\\"}\", \"n\" : [1, 2.5, true, "
      "null]}");
  EXPECT_EQ(
      FormatFileLine("C:\\up\\\"x\".txt", OpenStatus::kOpened, &opened, {}),
      "{\"file\":\"C:\\\\up\\\\\\\"x\\\".txt\",\"status\":0,"
      "\"document\":{\"deviceInfo\":{\"a\":\"\\u001B\xe6\xbf\x80\"},\"n\":[1,2.5,true,null]}}");
  EXPECT_EQ(
      FormatFileLine("f", OpenStatus::kCheckFailed, &opened, {"x: wrong", "y: \"z\""}),
      "{\"file\":\"f\",\"status\":11,\"error\":\"the document is not one this program "
      "writes\",\"findings\":[\"x: wrong\",\"y: \\\"z\\\"\"],"
      "\"document\":{\"deviceInfo\":{\"a\":\"\\u001B\xe6\xbf\x80\"},\"n\":[1,2.5,true,null]}}");
  EXPECT_EQ(FormatFileLine("f", OpenStatus::kNotBase64, nullptr, {}),
            "{\"file\":\"f\",\"status\":4,\"error\":\"the sealed file is not Base64 text\"}");
}

}  // namespace
