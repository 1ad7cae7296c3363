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
        // One shape for every line: the five members always, null where they do not apply.
        EXPECT_EQ(line.getMemberNames(),
                  (std::vector<std::string>{"document", "error", "file", "findings", "status"}))
            << where;
        if (expected == OpenStatus::kOpened) {
          EXPECT_TRUE(line["error"].isNull()) << where;
        } else {
          EXPECT_EQ(line["error"].asString(), DescribeOpenStatus(expected)) << where;
        }
        const bool opened = m_status[i] == OpenStatus::kOpened;
        // Findings once a check ran: none when it passed.
        EXPECT_EQ(line["findings"].isArray(), check && opened) << where;
        EXPECT_EQ(line["findings"].size() != 0, expected == OpenStatus::kCheckFailed) << where;
        ASSERT_EQ(line["document"].isObject(), opened) << where;
        EXPECT_EQ(line["document"].isNull(), !opened) << where;
        if (opened) {
          EXPECT_EQ(line["document"]["deviceInfo"]["osVersion"].asString(), MachineOsVersion())
              << where;
          EXPECT_EQ(line["document"]["sdkType"].asString(), kDocumentSdkType) << where;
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
  const std::vector<std::string> none;
  const std::vector<std::string> two = {"x: wrong", "y: \"z\""};
  const std::string document =
      "{\"deviceInfo\":{\"a\":\"\\u001B\xe6\xbf\x80\"},\"n\":[1,2.5,true,null]}";
  struct {
    std::string path;
    OpenStatus status;
    const OpenedDocument* document;
    const std::vector<std::string>* findings;
    std::string line;
  } const cases[] = {
      {"C:\\up\\\"x\".txt", OpenStatus::kOpened, &opened, nullptr,
       "{\"file\":\"C:\\\\up\\\\\\\"x\\\".txt\",\"status\":0,\"error\":null,\"findings\":null,"
       "\"document\":" +
           document + "}"},
      {"f", OpenStatus::kOpened, &opened, &none,
       "{\"file\":\"f\",\"status\":0,\"error\":null,\"findings\":[],\"document\":" + document +
           "}"},
      {"f", OpenStatus::kCheckFailed, &opened, &two,
       "{\"file\":\"f\",\"status\":11,\"error\":\"the document is not one this program "
       "writes\",\"findings\":[\"x: wrong\",\"y: \\\"z\\\"\"],\"document\":" +
           document + "}"},
      {"f", OpenStatus::kNotBase64, nullptr, nullptr,
       "{\"file\":\"f\",\"status\":4,\"error\":\"the sealed file is not Base64 text\","
       "\"findings\":null,\"document\":null}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFileLine(c.path, c.status, c.document, c.findings), c.line);
  }
}

// "deviceInfo" is always in the document: the object its text holds, or null when the
// document has no such string or the string holds no object.
TEST(FileLine, DeviceInfoIsAnObjectOrNull) {
  const struct {
    const char* document;
    const char* shown;
  } cases[] = {
      {"{\"deviceInfo\" : \"{\\\"a\\\" : \\\"b\\\"}\"}", "{\"deviceInfo\":{\"a\":\"b\"}}"},
      {"{\"deviceInfo\" : \"[1]\"}", "{\"deviceInfo\":null}"},
      {"{\"deviceInfo\" : \"not JSON\"}", "{\"deviceInfo\":null}"},
      {"{\"deviceInfo\" : 7}", "{\"deviceInfo\":null}"},
      {"{\"deviceInfo\" : {\"a\" : \"b\"}}", "{\"deviceInfo\":null}"},
      {"{\"other\" : \"x\"}", "{\"deviceInfo\":null,\"other\":\"x\"}"},
  };
  for (const auto& c : cases) {
    const OpenedDocument opened = SealAndOpen(c.document);
    EXPECT_EQ(FormatFileLine("f", OpenStatus::kOpened, &opened, nullptr),
              std::string("{\"file\":\"f\",\"status\":0,\"error\":null,\"findings\":null,"
                          "\"document\":") +
                  c.shown + "}")
        << c.document;
  }
}

}  // namespace
