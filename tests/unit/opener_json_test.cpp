#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "opener_fixtures.h"
#include "tools/quorvin-open/identity_notes.h"
#include "tools/quorvin-open/json_line.h"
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
        m_kind.push_back(k);
      }
      m_paths.push_back(m_folder.PathOf("missing"));
      m_status.push_back(OpenStatus::kFileUnreadable);
      m_edited.push_back(false);
      m_kind.push_back(std::size(kinds));
    }
  }

  CScratchFolder m_folder;
  std::vector<std::string> m_paths;
  std::vector<OpenStatus> m_status;
  std::vector<bool> m_edited;
  std::vector<std::size_t> m_kind;  // files of one kind share a fingerprint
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
                  (std::vector<std::string>{"document", "error", "file", "findings", "identity",
                                            "sameDeviceAs", "status"}))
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
          // The device address 66-77-... has bit 0x02 set; the first address 00-11-... none.
          EXPECT_EQ(PrintJsonLine(line["identity"]),
                    "{\"deviceAddress\":[\"locally administered\"],\"firstAddress\":[]}")
              << where;
          // The other rounds' files of its kind, whatever the threads' order.
          Json::Value others(Json::arrayValue);
          for (std::size_t j = 0; j < m_paths.size(); ++j) {
            if (j != i && m_kind[j] == m_kind[i]) others.append(m_paths[j]);
          }
          EXPECT_EQ(line["sameDeviceAs"], others) << where;
        } else {
          EXPECT_TRUE(line["identity"].isNull()) << where;
          EXPECT_TRUE(line["sameDeviceAs"].isNull()) << where;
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
  const std::string noAddresses =
      ",\"identity\":{\"deviceAddress\":null,\"firstAddress\":null},\"sameDeviceAs\":[]";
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
           document + noAddresses + "}"},
      {"f", OpenStatus::kOpened, &opened, &none,
       "{\"file\":\"f\",\"status\":0,\"error\":null,\"findings\":[],\"document\":" + document +
           noAddresses + "}"},
      {"f", OpenStatus::kCheckFailed, &opened, &two,
       "{\"file\":\"f\",\"status\":11,\"error\":\"the document is not one this program "
       "writes\",\"findings\":[\"x: wrong\",\"y: \\\"z\\\"\"],\"document\":" +
           document + noAddresses + "}"},
      {"f", OpenStatus::kNotBase64, nullptr, nullptr,
       "{\"file\":\"f\",\"status\":4,\"error\":\"the sealed file is not Base64 text\","
       "\"findings\":null,\"document\":null,\"identity\":null,\"sameDeviceAs\":null}"},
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
                  c.shown +
                  ",\"identity\":{\"deviceAddress\":null,\"firstAddress\":null},"
                  "\"sameDeviceAs\":[]}")
        << c.document;
  }
}

// The notes of the inner addresses alone, [] for a plain one, null where there is no
// address text; the plain open's lines for the noted ones.
TEST(Identity, NotesTheInnerAddresses) {
  const auto withOuter = [](const ActivationDocumentValues& values) {
    std::string document = BuildActivationDocument(values);
    return document.insert(2, "   \"macAddress\" : \"00-15-5D-00-00-01\",\n");
  };
  const struct {
    std::string document;
    const char* identity;
    std::vector<std::string> lines;
  } cases[] = {
      {BuildActivationDocument(MachineValues("00-15-5D-01-02-03", "00-1A-2B-3C-4D-5E")),
       "{\"deviceAddress\":[\"virtual machine\"],\"firstAddress\":[]}",
       {"device address (macAddress) 00-15-5D-01-02-03: virtual machine"}},
      {BuildActivationDocument(MachineValues("00-1A-2B-3C-4D-5E", "52-54-00-12-34-56")),
       "{\"deviceAddress\":[],\"firstAddress\":[\"locally administered\",\"virtual machine\"]}",
       {"first address (firstMacAddress) 52-54-00-12-34-56: locally administered, virtual "
        "machine"}},
      {BuildActivationDocument(MachineValues("02-12-34-56-78-9A", "02-12-34-56-78-9A")),
       "{\"deviceAddress\":[\"locally administered\"],\"firstAddress\":[\"locally administered\"]}",
       {"device address (macAddress) 02-12-34-56-78-9A: locally administered",
        "first address (firstMacAddress) 02-12-34-56-78-9A: locally administered"}},
      {BuildActivationDocument(MachineValues("00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F")),
       "{\"deviceAddress\":[],\"firstAddress\":[]}",
       {}},
      // An outer "macAddress" is no address of the machine.
      {withOuter(MachineValues("00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F")),
       "{\"deviceAddress\":[],\"firstAddress\":[]}",
       {}},
      {BuildActivationDocument(MachineValues("01-00-5E-00-00-01", "not an address")),
       "{\"deviceAddress\":[\"multicast\"],\"firstAddress\":null}",
       {"device address (macAddress) 01-00-5E-00-00-01: multicast"}},
      {"{\"macAddress\" : \"00-15-5D-00-00-01\"}",
       "{\"deviceAddress\":null,\"firstAddress\":null}",
       {}},
  };
  for (const auto& c : cases) {
    const OpenedDocument opened = SealAndOpen(c.document);
    EXPECT_EQ(PrintJsonLine(IdentityOf(opened)), c.identity) << c.document;
    EXPECT_EQ(IdentityNoteLines(opened), c.lines) << c.document;
  }
}

}  // namespace
