#include <gtest/gtest.h>
#include <json/reader.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "opener_fixtures.h"
#include "reader/document/identity_notes.h"
#include "reader/many_files.h"
#include "reader/output/json_line.h"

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
        // One shape for every line: the ten members always, null where they do not apply.
        EXPECT_EQ(line.getMemberNames(),
                  (std::vector<std::string>{"document", "error", "file", "fileEncoding", "findings",
                                            "identity", "key", "sameDeviceAs", "sameDeviceCount",
                                            "status"}))
            << where;
        if (expected == OpenStatus::kOpened) {
          EXPECT_TRUE(line["error"].isNull()) << where;
        } else {
          EXPECT_EQ(line["error"].asString().rfind(DescribeOpenStatus(expected), 0), 0u) << where;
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
          EXPECT_EQ(
              PrintJsonLine(line["identity"]),
              "{\"deviceAddress\":[\"locally administered\"],\"firstAddress\":[],\"processor\":[]}")
              << where;
          // The other rounds' files of its kind, whatever the threads' order.
          Json::Value others(Json::arrayValue);
          for (std::size_t j = 0; j < m_paths.size(); ++j) {
            if (j != i && m_kind[j] == m_kind[i]) others.append(m_paths[j]);
          }
          EXPECT_EQ(line["sameDeviceCount"].asUInt(), others.size()) << where;
          others.resize(std::min<Json::ArrayIndex>(others.size(), kSameDeviceShown));
          EXPECT_EQ(line["sameDeviceAs"], others) << where;
        } else {
          EXPECT_TRUE(line["identity"].isNull()) << where;
          EXPECT_TRUE(line["sameDeviceAs"].isNull()) << where;
          EXPECT_TRUE(line["sameDeviceCount"].isNull()) << where;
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

// Points the temporary folder of this process at folder for the life of the object.
class CTemporaryFolderAt {
 public:
  explicit CTemporaryFolderAt(const std::string& folder) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.emplace_back(value != nullptr, value != nullptr ? value : "");
      Set(name, folder);
    }
  }
  ~CTemporaryFolderAt() {
    for (std::size_t i = 0; i < std::size(kNames); ++i) {
      if (m_saved[i].first) {
        Set(kNames[i], m_saved[i].second);
      } else {
        Set(kNames[i], "");
      }
    }
  }

 private:
  static void Set(const char* name, const std::string& value) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    if (value.empty()) {
      unsetenv(name);
    } else {
      setenv(name, value.c_str(), 1);
    }
#endif
  }
#ifdef _WIN32
  static constexpr const char* kNames[] = {"TMP", "TEMP"};
#else
  static constexpr const char* kNames[] = {"TMPDIR"};
#endif
  std::vector<std::pair<bool, std::string>> m_saved;
};

// The lines wait in a temporary file until every file is read: when none can be made, the
// run writes no line and says why. A run of one file needs none.
TEST_F(OpenManyFilesTest, NoLineWithoutTheTemporaryFile) {
  const std::unique_ptr<CPrivateKey> key = DevelopmentKey();
  const CTemporaryFolderAt nowhere(m_folder.PathOf("no-such-folder"));
  std::vector<std::string> lines;
  const auto collect = [&](const std::string& line) {
    lines.push_back(line);
    return true;
  };
  CInputFiles two({m_paths[0], m_paths[7]}, nullptr);
  std::string fault;
  EXPECT_EQ(OpenManyFiles(two, {key.get()}, false, 1, collect, &fault), OpenStatus::kOutputFailed);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(fault.find("temporary"), std::string::npos) << fault;
  EXPECT_NE(fault.find("no-such-folder"), std::string::npos) << fault;

  CInputFiles one({m_paths[0]}, nullptr);
  EXPECT_EQ(OpenManyFiles(one, {key.get()}, false, 1, collect, &fault), OpenStatus::kOpened);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(ParseLine(lines[0])["sameDeviceAs"], Json::Value(Json::arrayValue));
  EXPECT_EQ(ParseLine(lines[0])["sameDeviceCount"], Json::Value(0));
  EXPECT_TRUE(fault.empty()) << fault;
}

// Copies of one file: each line names the first few others and counts them all, so that a
// line stays short however many copies a run holds.
TEST(SameDevice, CopiesNameTheFirstFewAndCountAll) {
  const CScratchFolder folder;
  const std::string good = SealText(BuildActivationDocument(MachineValues()));
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < kSameDeviceShown + 4; ++i) {
    paths.push_back(folder.Write("copy-" + std::to_string(100 + i), good));
  }
  const ManyRun run = OpenAll(paths, false, 2);
  ASSERT_EQ(run.lines.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const Json::Value line = ParseLine(run.lines[i]);
    Json::Value shown(Json::arrayValue);
    for (std::size_t j = 0; j < paths.size() && shown.size() < kSameDeviceShown; ++j) {
      if (j != i) shown.append(paths[j]);
    }
    EXPECT_EQ(line["sameDeviceAs"], shown) << i;
    EXPECT_EQ(line["sameDeviceCount"].asUInt(), paths.size() - 1) << i;
  }
}

// Files grouped by fingerprint: each file's others in the order given; a file with no
// fingerprint matches nothing, not even another without one; fingerprints that differ in
// one byte, first or last, are other machines.
TEST(SameDevice, GroupsFilesByFingerprintInTheOrderGiven) {
  constexpr int kNone = -1;
  const struct {
    std::vector<int> fingerprints;  // bytes 0 and 15 hold the value's high and low byte
    std::vector<std::vector<std::size_t>> others;
  } cases[] = {
      {{}, {}},
      {{1}, {{}}},
      {{kNone, kNone}, {{}, {}}},
      {{1, 2, 1}, {{2}, {}, {0}}},
      {{3, 3, 3}, {{1, 2}, {0, 2}, {0, 1}}},
      {{2, 1, kNone, 2, 1, 2}, {{3, 5}, {4}, {}, {0, 5}, {1}, {0, 3}}},
      {{1, 0x100, 0x101, 0x100}, {{}, {3}, {}, {1}}},
      {{7, 1, 7, 7, 7}, {{2, 3, 4}, {}, {0, 3, 4}, {0, 2, 4}, {0, 2, 3}}},
  };
  for (const auto& c : cases) {
    std::vector<DeviceFingerprint> fingerprints(c.fingerprints.size());
    for (std::size_t i = 0; i < c.fingerprints.size(); ++i) {
      if (c.fingerprints[i] == kNone) continue;
      fingerprints[i].bytes[0] = static_cast<unsigned char>(c.fingerprints[i] >> 8);
      fingerprints[i].bytes[15] = static_cast<unsigned char>(c.fingerprints[i] & 0xFF);
      fingerprints[i].known = true;
    }
    const CSameDeviceIndex index(fingerprints.size(), [&](std::size_t i) -> const unsigned char* {
      return fingerprints[i].known ? fingerprints[i].bytes : nullptr;
    });
    // Two named at most, all counted.
    for (std::size_t i = 0; i < c.others.size(); ++i) {
      const SameDeviceGroup group = index.GroupOf(i, 2);
      const std::vector<std::size_t> shown(
          c.others[i].begin(), c.others[i].begin() + std::min<std::size_t>(2, c.others[i].size()));
      EXPECT_EQ(group.firstOthers, shown) << testing::PrintToString(c.fingerprints) << " #" << i;
      EXPECT_EQ(group.othersCount, c.others[i].size())
          << testing::PrintToString(c.fingerprints) << " #" << i;
    }
  }
}

// Only a fingerprint as this program writes it groups files.
TEST(SameDevice, FingerprintOnlyAsWritten) {
  const struct {
    const char* value;
    bool known;
  } cases[] = {
      {"\"00112233445566778899aabbccddeeff\"", true},
      {"\"00112233445566778899AABBCCDDEEFF\"", false},
      {"\"00112233445566778899aabbccddeef\"", false},
      {"\"00112233445566778899aabbccddeeffa\"", false},
      {"\"00112233445566778899aabbccddeeg0\"", false},
      {"\"\"", false},
  };
  for (const auto& c : cases) {
    const OpenedDocument opened =
        SealAndOpen(std::string("{\"deviceFingerPrint\" : ") + c.value + "}");
    const DeviceFingerprint fingerprint = DeviceFingerprintOf(opened);
    EXPECT_EQ(fingerprint.known, c.known) << c.value;
    if (c.known) {
      EXPECT_EQ(fingerprint.bytes[15], 0xFF) << c.value;
    }
  }
}

TEST(FileLine, MembersInTheirOrderQuotedAsTheDocumentIs) {
  const OpenedDocument opened = SealAndOpen(
      "{\"deviceInfo\" : \"{\\\"a\\\" : \\\"\\\\u001B\xe6\xbf\x80\\\"}\", \"n\" : \"[1, 2.5]\"}");
  const std::vector<std::string> none;
  const std::vector<std::string> two = {"x: wrong", "y: \"z\""};
  const std::string document =
      "{\"deviceInfo\":{\"a\":\"\\u001B\\u00E6\\u00BF\\u0080\"},\"n\":\"[1, 2.5]\"}";
  const std::string restOfLine =
      ",\"key\":null,\"identity\":{\"deviceAddress\":null,\"firstAddress\":null,\"processor\":null}"
      ","
      "\"sameDeviceAs\":[],\"sameDeviceCount\":0,\"fileEncoding\":\"utf-8\"";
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
           document + restOfLine + "}"},
      {"f", OpenStatus::kOpened, &opened, &none,
       "{\"file\":\"f\",\"status\":0,\"error\":null,\"findings\":[],\"document\":" + document +
           restOfLine + "}"},
      {"f", OpenStatus::kCheckFailed, &opened, &two,
       "{\"file\":\"f\",\"status\":11,\"error\":\"the document is not one this program "
       "writes\",\"findings\":[\"x: wrong\",\"y: \\\"z\\\"\"],\"document\":" +
           document + restOfLine + "}"},
      {"f", OpenStatus::kNotBase64, nullptr, nullptr,
       "{\"file\":\"f\",\"status\":4,\"error\":\"the sealed file is not Base64 text\","
       "\"findings\":null,\"document\":null,\"key\":null,\"identity\":null,\"sameDeviceAs\":null,"
       "\"sameDeviceCount\":null,\"fileEncoding\":\"utf-8\"}"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatFileLine(c.path, c.status, c.document, c.findings), c.line);
  }
}

// "deviceInfo" is always in the document: the object its text holds, or null when the
// document has none. A text that holds no such object is refused before any line shows it.
TEST(FileLine, DeviceInfoIsAnObjectOrNull) {
  const struct {
    const char* document;
    const char* shown;  // null: refused
  } cases[] = {
      {"{\"deviceInfo\" : \"{\\\"a\\\" : \\\"b\\\"}\"}", "{\"deviceInfo\":{\"a\":\"b\"}}"},
      {"{\"other\" : \"x\"}", "{\"deviceInfo\":null,\"other\":\"x\"}"},
      {"{\"deviceInfo\" : \"[1]\"}", nullptr},
      {"{\"deviceInfo\" : \"not JSON\"}", nullptr},
      {"{\"deviceInfo\" : 7}", nullptr},
      {"{\"deviceInfo\" : {\"a\" : \"b\"}}", nullptr},
  };
  for (const auto& c : cases) {
    if (c.shown == nullptr) {
      OpenedDocument opened;
      EXPECT_EQ(OpenSealedText(SealText(c.document), DevelopmentPrivateKey(), &opened),
                OpenStatus::kForeignJson)
          << c.document;
      continue;
    }
    const OpenedDocument opened = SealAndOpen(c.document);
    EXPECT_EQ(FormatFileLine("f", OpenStatus::kOpened, &opened, nullptr),
              std::string("{\"file\":\"f\",\"status\":0,\"error\":null,\"findings\":null,"
                          "\"document\":") +
                  c.shown +
                  ",\"key\":null,\"identity\":{\"deviceAddress\":null,\"firstAddress\":null,"
                  "\"processor\":null},"
                  "\"sameDeviceAs\":[],\"sameDeviceCount\":0,\"fileEncoding\":\"utf-8\"}")
        << c.document;
  }
}

// The notes of the inner addresses and processor text alone, [] for a plain one, null where
// there is no such text; the plain open's lines for the noted ones.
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
       "{\"deviceAddress\":[\"virtual machine\"],\"firstAddress\":[],\"processor\":[]}",
       {"device address (macAddress) 00-15-5D-01-02-03: virtual machine"}},
      {BuildActivationDocument(MachineValues("00-1A-2B-3C-4D-5E", "52-54-00-12-34-56")),
       "{\"deviceAddress\":[],\"firstAddress\":[\"locally administered\",\"virtual "
       "machine\"],\"processor\":[]}",
       {"first address (firstMacAddress) 52-54-00-12-34-56: locally administered, virtual "
        "machine"}},
      {BuildActivationDocument(MachineValues("02-12-34-56-78-9A", "02-12-34-56-78-9A")),
       "{\"deviceAddress\":[\"locally administered\"],\"firstAddress\":[\"locally "
       "administered\"],\"processor\":[]}",
       {"device address (macAddress) 02-12-34-56-78-9A: locally administered",
        "first address (firstMacAddress) 02-12-34-56-78-9A: locally administered"}},
      {BuildActivationDocument(MachineValues("00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F")),
       "{\"deviceAddress\":[],\"firstAddress\":[],\"processor\":[]}",
       {}},
      // An outer "macAddress" is no address of the machine.
      {withOuter(MachineValues("00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F")),
       "{\"deviceAddress\":[],\"firstAddress\":[],\"processor\":[]}",
       {}},
      {BuildActivationDocument(MachineValues("01-00-5E-00-00-01", "not an address")),
       "{\"deviceAddress\":[\"multicast\"],\"firstAddress\":null,\"processor\":[]}",
       {"device address (macAddress) 01-00-5E-00-00-01: multicast"}},
      // x64 emulation on ARM: the emulator's brand, after the addresses' lines.
      {[] {
         ActivationDocumentValues values = MachineValues("00-15-5D-01-02-03", "00-1A-2B-3C-4D-5E");
         values.cpuModel = "Virtual CPU @ 3.41GHz";
         return BuildActivationDocument(values);
       }(),
       "{\"deviceAddress\":[\"virtual machine\"],\"firstAddress\":[],"
       "\"processor\":[\"x64 emulation on ARM\"]}",
       {"device address (macAddress) 00-15-5D-01-02-03: virtual machine",
        "processor (cpuModel) \"Virtual CPU @ 3.41GHz\": x64 emulation on ARM: the processor "
        "text is the emulator's, so such machines look alike"}},
      {"{\"macAddress\" : \"00-15-5D-00-00-01\"}",
       "{\"deviceAddress\":null,\"firstAddress\":null,\"processor\":null}",
       {}},
  };
  for (const auto& c : cases) {
    const OpenedDocument opened = SealAndOpen(c.document);
    EXPECT_EQ(PrintJsonLine(IdentityOf(opened)), c.identity) << c.document;
    EXPECT_EQ(IdentityNoteLines(opened), c.lines) << c.document;
  }
}

// The bytes of a string that a JSON parser decoded from a line, as code points: UTF-8
// read back, each code point one byte (Latin-1); false when one is above 0xFF.
bool Latin1Bytes(const std::string& utf8, std::string* bytes) {
  bytes->clear();
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    if (lead < 0x80) {
      bytes->push_back(static_cast<char>(lead));
    } else if ((lead & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      const unsigned point = (lead & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[++i]) & 0x3Fu);
      if (point > 0xFF) return false;
      bytes->push_back(static_cast<char>(point));
    } else {
      return false;
    }
  }
  return true;
}

// A line decodes with an ordinary JSON parser from its bytes; the texts, encoded as
// Latin-1, are the document's bytes again; nothing in it is a control byte or above 0x7E.
TEST(FileLine, ParsesAsUtf8AndGivesTheDocumentsBytesBackAsLatin1) {
  ActivationDocumentValues values = MachineValues();
  values.cpuModel =
      "CPU \x1b[31m\x07\x9b"
      "2J\x7f\xe9\xff\x80 \"q\" \\";
  const OpenedDocument opened = SealAndOpen(BuildActivationDocument(values));
  const std::string path = "uploads/\xe9t\xe9\x1b.txt";
  const std::string line = FormatFileLine(path, OpenStatus::kOpened, &opened, nullptr);
  for (const char c : line) {
    EXPECT_TRUE(c >= 0x20 && c <= 0x7E)
        << "byte " << static_cast<int>(static_cast<unsigned char>(c));
  }
  Json::CharReaderBuilder builder;
  builder["failIfExtra"] = true;
  Json::Value parsed;
  std::string errors;
  std::istringstream in(line);
  ASSERT_TRUE(Json::parseFromStream(builder, in, &parsed, &errors)) << errors;
  std::string bytes;
  ASSERT_TRUE(Latin1Bytes(parsed["document"]["deviceInfo"]["cpuModel"].asString(), &bytes));
  EXPECT_EQ(bytes, values.cpuModel);
  ASSERT_TRUE(Latin1Bytes(parsed["file"].asString(), &bytes));
  EXPECT_EQ(bytes, path);
}

// A file name that is valid UTF-8 comes out as that text; any other byte string byte for
// byte as code points U+0080 to U+00FF, as before. "fileEncoding" tells the two apart (é
// is \u00E9 in both): the decoded "file" encoded so gives the name's bytes. The line stays
// printable ASCII, and "sameDeviceAs" names the others as their own lines do.
TEST(FileLine, NamesAUtf8FileAsItsText) {
  const struct {
    std::string path;
    std::string quoted;
    const char* encoding;
  } cases[] = {
      {"\xe5\xae\x9e\xe9\xaa\x8c\xe5\xae\xa4-07.txt", "\"\\u5B9E\\u9A8C\\u5BA4-07.txt\"", "utf-8"},
      {"caf\xc3\xa9.txt", "\"caf\\u00E9.txt\"", "utf-8"},
      {"caf\xe9.txt", "\"caf\\u00E9.txt\"", "latin-1"},
      {"\xf0\x9f\x93\x81.txt", "\"\\uD83D\\uDCC1.txt\"", "utf-8"},
      // Control characters stay escaped, the C1 ones too.
      {"a\x1b\x7f\"\\\xc2\x9b.txt", "\"a\\u001B\\u007F\\\"\\\\\\u009B.txt\"", "utf-8"},
      {"C:\\up\\LAB-07.txt", "\"C:\\\\up\\\\LAB-07.txt\"", "utf-8"},
      // Not UTF-8: an overlong "/", a surrogate, past U+10FFFF, a sequence cut short.
      {"\xc0\xaf", "\"\\u00C0\\u00AF\"", "latin-1"},
      {"\xed\xa0\x80", "\"\\u00ED\\u00A0\\u0080\"", "latin-1"},
      {"\xf4\x90\x80\x80", "\"\\u00F4\\u0090\\u0080\\u0080\"", "latin-1"},
      {"\xe5\xae", "\"\\u00E5\\u00AE\"", "latin-1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.path));
    const std::string line = FormatFileLine(c.path, OpenStatus::kNotBase64, nullptr, nullptr);
    EXPECT_EQ(line.substr(0, line.find(",\"status\"")), "{\"file\":" + c.quoted);
    EXPECT_TRUE(
        std::all_of(line.begin(), line.end(), [](char b) { return b >= 0x20 && b <= 0x7E; }));
    const Json::Value parsed = ParseLine(line);
    EXPECT_EQ(parsed["fileEncoding"].asString(), c.encoding);
    std::string bytes = parsed["file"].asString();  // as jsoncpp decodes it: UTF-8
    if (std::string(c.encoding) == "latin-1") {
      ASSERT_TRUE(Latin1Bytes(parsed["file"].asString(), &bytes));
    }
    EXPECT_EQ(bytes, c.path);
  }
#ifndef _WIN32
  // Through a run, held lines and all: two copies of one file, one name of each kind (names
  // as bytes: Linux's; Windows' narrow names are its code page's).
  const CScratchFolder folder;
  const std::string sealed = SealText(BuildActivationDocument(MachineValues()));
  const std::vector<std::string> paths = {folder.Write("\xe5\xae\x9e-07.txt", sealed),
                                          folder.Write("caf\xe9.txt", sealed)};
  const ManyRun run = OpenAll(paths, false, 2);
  ASSERT_EQ(run.lines.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const Json::Value line = ParseLine(run.lines[i]);
    const Json::Value other = ParseLine(run.lines[1 - i]);
    EXPECT_EQ(line["fileEncoding"].asString(), i == 0 ? "utf-8" : "latin-1");
    EXPECT_EQ(line["sameDeviceAs"][0], other["file"]);
    // The last member after the run's own.
    const std::string end = std::string(",\"sameDeviceCount\":1,\"fileEncoding\":\"") +
                            (i == 0 ? "utf-8" : "latin-1") + "\"}";
    EXPECT_EQ(run.lines[i].rfind(end), run.lines[i].size() - end.size());
  }
#endif
}

// What a centre has: folders of uploads and lists of paths, mixed, in the order given.
TEST(InputFiles, FoldersAndListsInOrder) {
  const CScratchFolder folder;
  const std::string uploads = folder.PathOf("uploads");
  std::filesystem::create_directories(uploads + "/inner");
  const std::string good = SealText(BuildActivationDocument(MachineValues()));
  for (const char* name : {"b.txt", "a.txt", ".hidden", "inner/c.txt", "C.txt"}) {
    folder.Write(std::string("uploads/") + name, good);
  }
  std::filesystem::create_directories(folder.PathOf("empty"));
  const std::string listPath = folder.Write("list", "x\r\n\n" + uploads + "/a.txt\ny");
  std::FILE* list = std::fopen(listPath.c_str(), "rb");
  ASSERT_NE(list, nullptr);
  CInputFiles inputs({"first", uploads, folder.PathOf("empty"), uploads + "/"}, list);
  std::vector<std::string> paths;
  for (InputFile input; inputs.Next(&input);) {
    EXPECT_EQ(input.status, OpenStatus::kOpened) << input.path;
    paths.push_back(input.path);
  }
  std::fclose(list);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"first", uploads + "/C.txt", uploads + "/a.txt",
                                      uploads + "/b.txt", uploads + "/C.txt", uploads + "/a.txt",
                                      uploads + "/b.txt", "x", uploads + "/a.txt", "y"}));
}

// A list is taken as given, but never past what it can be: a name with a zero byte would
// open another file, and a line longer than any path (a device or a stream of zeros as the
// list) ends the list with a failed input named after it, never as if the list had ended.
TEST(InputFiles, ListLinesAreBounded) {
  const CScratchFolder folder;
  const struct {
    std::string text;
    std::vector<std::string> paths;
    std::vector<std::string> causes;  // "" where the input has none
  } cases[] = {
      {std::string("a\nb\0c\nd\n", 8),
       {"a", std::string("b\0c", 3), "d"},
       {"", "a name with a zero byte in it", ""}},
      {"a\n" + std::string(kMaxListLineSize, 'x') + "\nb\n",
       {"a", std::string(kMaxListLineSize, 'x'), "b"},
       {"", "", ""}},
      {"a\n" + std::string(kMaxListLineSize + 1, 'x') + "\nb\n",
       {"a", "the-list"},
       {"", "the list of files has a line over 16,384 bytes; it is read no further"}},
  };
  for (const auto& c : cases) {
    const std::string path = folder.Write("list", c.text);
    std::FILE* list = std::fopen(path.c_str(), "rb");
    ASSERT_NE(list, nullptr);
    CInputFiles inputs({}, list, "the-list");
    std::vector<std::string> paths;
    std::vector<std::string> causes;
    for (InputFile input; inputs.Next(&input);) {
      paths.push_back(input.path);
      causes.push_back(input.cause);
      EXPECT_EQ(input.status == OpenStatus::kOpened, input.cause.empty()) << input.path;
    }
    std::fclose(list);
    EXPECT_EQ(paths, c.paths);
    EXPECT_EQ(causes, c.causes);
  }
}

// However many files, the workers run no further ahead of the line being written than the
// window: the list is read only as far as the window reaches.
TEST(InputFiles, ReadAheadOfTheWriterOnlyAsFarAsTheWindow) {
  const CScratchFolder folder;
  constexpr int kFiles = 3000;
  constexpr long kWidth = 14;  // "missing-00000\n"
  std::string listText;
  char name[32];
  for (int i = 0; i < kFiles; ++i) {
    std::snprintf(name, sizeof name, "missing-%05d\n", i);
    listText += name;
  }
  const std::string listPath = folder.Write("list", listText);
  std::unique_ptr<CPrivateKey> key = DevelopmentKey();
  for (const unsigned jobs : {1u, 2u, 4u}) {
    std::FILE* list = std::fopen(listPath.c_str(), "rb");
    ASSERT_NE(list, nullptr);
    CInputFiles inputs({}, list);
    long written = 0;
    long furthest = 0;
    EXPECT_EQ(OpenInOrder(inputs, {key.get()}, false, jobs,
                          [&](const FileResult&) {
                            ++written;
                            const long read = std::ftell(list) / kWidth;
                            furthest = std::max(furthest, read - written);
                            return true;
                          }),
              OpenStatus::kSomeNotOpened);
    std::fclose(list);
    EXPECT_EQ(written, kFiles);
    EXPECT_LE(furthest, static_cast<long>(8 * jobs)) << jobs << " jobs";
  }
}

// Each line names the key that opened its file; a file no key opens has none.
TEST(FileLine, NamesTheKeyThatOpenedTheFile) {
  const CScratchFolder folder;
  const std::string document = BuildActivationDocument(MachineValues());
  const auto sealedWith = [&](const char* keyName) {
    const KeySlot slot(ReadDevelopmentPublicKey(keyName));
    std::vector<char> out(kSealedTextSize, '\0');
    SealDocumentWithKey(slot.bytes, document.c_str(), out.data());
    return std::string(out.data());
  };
  std::unique_ptr<CPrivateKey> builtin;
  std::unique_ptr<CPrivateKey> other;
  ASSERT_EQ(LoadPrivateKey(ReadDevelopmentPrivateKey("builtin"), &builtin), OpenStatus::kOpened);
  ASSERT_EQ(LoadPrivateKey(ReadDevelopmentPrivateKey("other"), &other), OpenStatus::kOpened);
  const std::vector<std::string> paths = {
      folder.Write("by-other", sealedWith("other")),
      folder.Write("by-builtin", sealedWith("builtin")),
      folder.Write("damaged", ReadFixture("vectors/damaged.sealed")), folder.PathOf("missing")};
  CInputFiles inputs(paths, nullptr);
  std::vector<Json::Value> lines;
  EXPECT_EQ(OpenManyFiles(inputs, {builtin.get(), other.get()}, true, 2,
                          [&](const std::string& line) {
                            lines.push_back(ParseLine(line));
                            return true;
                          }),
            OpenStatus::kSomeNotOpened);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0]["key"].asString(), other->Fingerprint());
  EXPECT_EQ(lines[0]["status"].asInt(), 0);
  EXPECT_EQ(lines[1]["key"].asString(), builtin->Fingerprint());
  EXPECT_EQ(lines[1]["status"].asInt(), 0);
  EXPECT_NE(builtin->Fingerprint(), other->Fingerprint());
  // Damaged: the key of its first block, no document.
  EXPECT_EQ(lines[2]["status"].asInt(), 15);
  EXPECT_EQ(lines[2]["key"].asString(), builtin->Fingerprint());
  EXPECT_EQ(lines[2]["error"].asString(),
            "block 5 of 5 does not open: the file was damaged or cut after sealing");
  EXPECT_TRUE(lines[2]["document"].isNull());
  EXPECT_TRUE(lines[3]["key"].isNull());
  EXPECT_EQ(lines[3]["error"].asString(), "cannot read the sealed file: no such file");
}

}  // namespace
