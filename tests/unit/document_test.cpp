#include "activation/document.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>
#include <vector>

#include "activation/json_text.h"

namespace {

// The device facts of the document; each test sets what it needs.
std::string g_osVersion;
std::string g_cpuModel;
std::string g_memory;
std::string g_disk;

class DocumentTest : public testing::Test {
 protected:
  void SetUp() override {
    g_osVersion = "windows 7 6.1";
    g_cpuModel = "Example Processor 2.40GHz";
    g_memory = "total 7.88 GB";
    g_disk = "Serial 1:EXAMPLE0001\r\n";
  }

  static std::string Build() {
    ActivationDocumentValues values;
    values.macAddress = "66-77-88-99-AA-BB";
    values.deviceFingerPrint = "a594ab2d3330731a7354625a7abc4859";
    values.firstMacAddress = "00-11-22-33-44-55";
    values.firstDeviceFinger = "88440ff9dd5d5c6819d6d4652279a1bc";
    values.osVersion = g_osVersion;
    values.cpuModel = g_cpuModel;
    values.memoryInfo = g_memory;
    values.diskInfo = g_disk;
    return BuildActivationDocument(values);
  }

  // The line of the document or of the device information text that carries key.
  static std::string LineOf(const std::string& text, const std::string& key) {
    const std::size_t start = text.find("   \"" + key + "\" : ");
    if (start == std::string::npos) return "";
    return text.substr(start, text.find('\n', start) - start);
  }

  static std::string DeviceInfoOf(const std::string& document) {
    Json::Value parsed;
    EXPECT_TRUE(Json::Reader().parse(document, parsed));
    return parsed["deviceInfo"].asString();
  }
};

TEST_F(DocumentTest, WorkedExampleByteForByte) {
  const std::string expected =
      "{\n"
      "   \"assistantVersion\" : \"1.0\",\n"
      "   \"deviceFingerPrint\" : \"a594ab2d3330731a7354625a7abc4859\",\n"
      "   \"deviceInfo\" : \"{\\n   \\\"cpuModel\\\" : \\\"Example Processor 2.40GHz\\\",\\n   "
      "\\\"diskInfo\\\" : \\\"Serial 1:EXAMPLE0001\\\\r\\\\n\\\",\\n   \\\"firstMacAddress\\\" : "
      "\\\"00-11-22-33-44-55\\\",\\n   \\\"macAddress\\\" : \\\"66-77-88-99-AA-BB\\\",\\n   "
      "\\\"memoryInfo\\\" : \\\"total 7.88 GB\\\",\\n   \\\"osVersion\\\" : \\\"windows 7 "
      "6.1\\\"\\n"
      "}\\n\",\n"
      "   \"firstDeviceFinger\" : \"88440ff9dd5d5c6819d6d4652279a1bc\",\n"
      "   \"platform\" : \"windows_x64\",\n"
      "   \"sdkType\" : \"Lumetra\"\n"
      "}\n";
  const std::string document = Build();
  EXPECT_EQ(document.size(), 513u);
  EXPECT_EQ(document, expected);
}

TEST_F(DocumentTest, DeviceInfoTextIsTheStyledInnerObject) {
  EXPECT_EQ(DeviceInfoOf(Build()),
            "{\n"
            "   \"cpuModel\" : \"Example Processor 2.40GHz\",\n"
            "   \"diskInfo\" : \"Serial 1:EXAMPLE0001\\r\\n\",\n"
            "   \"firstMacAddress\" : \"00-11-22-33-44-55\",\n"
            "   \"macAddress\" : \"66-77-88-99-AA-BB\",\n"
            "   \"memoryInfo\" : \"total 7.88 GB\",\n"
            "   \"osVersion\" : \"windows 7 6.1\"\n"
            "}\n");
}

struct QuotingCase {
  const char* name;
  std::string description;  // put into the processor text
  std::string inInfo;       // how it stands in the device information text
  std::string inDocument;   // and once more escaped in the document
};

TEST_F(DocumentTest, DescriptionsAreQuotedOnceInInfoAndTwiceInDocument) {
  const QuotingCase cases[] = {
      {"double quote", "a\"b", "a\\\"b", "a\\\\\\\"b"},
      {"backslash", "a\\b", "a\\\\b", "a\\\\\\\\b"},
      {"backspace", "a\bb", "a\\bb", "a\\\\bb"},
      {"form feed", "a\fb", "a\\fb", "a\\\\fb"},
      {"line feed", "a\nb", "a\\nb", "a\\\\nb"},
      {"carriage return", "a\rb", "a\\rb", "a\\\\rb"},
      {"tab", "a\tb", "a\\tb", "a\\\\tb"},
      {"escape byte",
       "a\x1B"
       "b",
       "a\\u001Bb", "a\\\\u001Bb"},
      {"delete",
       "a\x7F"
       "b",
       "a\x7F"
       "b",
       "a\x7F"
       "b"},
      {"high bytes", "\xB2\xE2\xCA\xD4\x80\xFF", "\xB2\xE2\xCA\xD4\x80\xFF",
       "\xB2\xE2\xCA\xD4\x80\xFF"},
      {"slash", "a/b", "a/b", "a/b"},
  };
  for (const QuotingCase& c : cases) {
    g_cpuModel = c.description;
    const std::string document = Build();
    // Inside the document the info text is itself quoted: its own quotes appear as \".
    EXPECT_NE(document.find("\\\"cpuModel\\\" : \\\"" + c.inDocument + "\\\","), std::string::npos)
        << c.name << "\n"
        << document;
    const std::string info = DeviceInfoOf(document);
    EXPECT_EQ(LineOf(info, "cpuModel"), "   \"cpuModel\" : \"" + c.inInfo + "\",") << c.name;
  }
}

// The printed order is the keys' byte order, not the order the builder sets them in: the
// same members set in other orders print the same text.
TEST_F(DocumentTest, KeysComeInByteOrderWhateverTheSettingOrder) {
  const std::string document = Build();
  Json::Value built;
  ASSERT_TRUE(Json::Reader().parse(document, built));
  Json::Value info;
  ASSERT_TRUE(Json::Reader().parse(built["deviceInfo"].asString(), info));

  const std::vector<std::string> outerKeys = {"assistantVersion", "deviceFingerPrint",
                                              "deviceInfo",       "firstDeviceFinger",
                                              "platform",         "sdkType"};
  const std::vector<std::string> innerKeys = {"cpuModel",   "diskInfo",   "firstMacAddress",
                                              "macAddress", "memoryInfo", "osVersion"};
  ASSERT_EQ(built.getMemberNames(), outerKeys);
  ASSERT_EQ(info.getMemberNames(), innerKeys);

  // Byte order, its reverse, and one that interleaves them.
  const std::vector<std::vector<std::size_t>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {3, 0, 5, 1, 4, 2}};
  for (const std::vector<std::size_t>& order : orders) {
    SCOPED_TRACE(testing::PrintToString(order));
    Json::Value innerInOrder(Json::objectValue);
    for (const std::size_t i : order) innerInOrder[innerKeys[i]] = info[innerKeys[i]];
    const std::string infoText = PrintStyledJson(innerInOrder);
    EXPECT_EQ(infoText, built["deviceInfo"].asString());

    Json::Value outerInOrder(Json::objectValue);
    for (const std::size_t i : order) {
      outerInOrder[outerKeys[i]] = i == 2 ? Json::Value(infoText) : built[outerKeys[i]];
    }
    EXPECT_EQ(PrintStyledJson(outerInOrder), document);
  }

  std::size_t previous = 0;
  for (const std::string& key : outerKeys) {
    const std::size_t at = document.find("\n   \"" + key + "\" : ");
    ASSERT_NE(at, std::string::npos) << key;
    EXPECT_GT(at, previous) << key;
    previous = at;
  }
}

TEST_F(DocumentTest, EmptyFactsStillListEverySixKeys) {
  g_osVersion = g_cpuModel = g_memory = g_disk = "";
  EXPECT_EQ(DeviceInfoOf(Build()),
            "{\n"
            "   \"cpuModel\" : \"\",\n"
            "   \"diskInfo\" : \"\",\n"
            "   \"firstMacAddress\" : \"00-11-22-33-44-55\",\n"
            "   \"macAddress\" : \"66-77-88-99-AA-BB\",\n"
            "   \"memoryInfo\" : \"\",\n"
            "   \"osVersion\" : \"\"\n"
            "}\n");
}

TEST_F(DocumentTest, ParsesBackIntoTheSameValuesForAsciiInput) {
  g_cpuModel = "  Odd \"CPU\" \\ / \t\x1B";
  g_disk = "Serial 1:A\r\nSerial 3:B\r\n";
  Json::Value document;
  ASSERT_TRUE(Json::Reader().parse(Build(), document));
  EXPECT_EQ(document["assistantVersion"].asString(), "1.0");
  EXPECT_EQ(document["platform"].asString(), "windows_x64");
  EXPECT_EQ(document["sdkType"].asString(), "Lumetra");
  EXPECT_EQ(document["deviceFingerPrint"].asString(), "a594ab2d3330731a7354625a7abc4859");
  EXPECT_EQ(document["firstDeviceFinger"].asString(), "88440ff9dd5d5c6819d6d4652279a1bc");
  Json::Value info;
  ASSERT_TRUE(Json::Reader().parse(document["deviceInfo"].asString(), info));
  EXPECT_EQ(info["cpuModel"].asString(), g_cpuModel);
  EXPECT_EQ(info["diskInfo"].asString(), g_disk);
  EXPECT_EQ(info["memoryInfo"].asString(), g_memory);
  EXPECT_EQ(info["osVersion"].asString(), g_osVersion);
  EXPECT_EQ(info["macAddress"].asString(), "66-77-88-99-AA-BB");
  EXPECT_EQ(info["firstMacAddress"].asString(), "00-11-22-33-44-55");
  EXPECT_EQ(document.size(), 6u);
  EXPECT_EQ(info.size(), 6u);
}

}  // namespace
