/*
 * Checks BuildActivationDocument, which prints a styled JSON object of six keys whose deviceInfo
 * value is the styled text of a second six-key object holding the device facts. Build sets fixed
 * identifiers plus four facts from globals that SetUp resets before each test, so a test changes
 * only the facts it needs. The checks compare exact bytes, parse the document back with the JSON
 * reader, and parse the deviceInfo string again to reach the inner object.
 */
#include "activation/document.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <string>
#include <vector>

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
    // This relies on the printer's three-blank indent and " : " separator to find the key at the
    // start of its line.
    const std::size_t start = text.find("   \"" + key + "\" : ");
    if (start == std::string::npos) return "";
    // If no line feed follows, npos minus start still cuts the substring at the end of the text.
    return text.substr(start, text.find('\n', start) - start);
  }

  static std::string DeviceInfoOf(const std::string& document) {
    Json::Value parsed;
    // EXPECT rather than ASSERT: gtest's ASSERT macros need a function returning void.
    EXPECT_TRUE(Json::Reader().parse(document, parsed));
    return parsed["deviceInfo"].asString();
  }
};

TEST_F(DocumentTest, WorkedExampleByteForByte) {
  // The inner object's line feeds, quotes and the disk text's \r\n are escaped once more here,
  // since the whole info text is a string inside the document.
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
    // The pattern includes the escaped quotes around the key and the value, so the value must be
    // followed directly by its closing quote and comma.
    const std::string document = Build();
    // Inside the document the info text is itself quoted: its own quotes appear as \".
    EXPECT_NE(document.find("\\\"cpuModel\\\" : \\\"" + c.inDocument + "\\\","), std::string::npos)
        << c.name << "\n"
        << document;
    const std::string info = DeviceInfoOf(document);
    EXPECT_EQ(LineOf(info, "cpuModel"), "   \"cpuModel\" : \"" + c.inInfo + "\",") << c.name;
  }
}

// Each object holds its six keys and prints them in their byte order: the outer ones in
// the document, the inner ones in the deviceInfo text. (The byte order of keys in general
// is the printer's test, in json_text_test.cpp.)
TEST_F(DocumentTest, EachObjectPrintsItsSixKeysInByteOrder) {
  // The document is parsed, then its deviceInfo string is parsed on its own, so each object is
  // checked both as parsed values and as printed text.
  const std::string document = Build();
  Json::Value built;
  ASSERT_TRUE(Json::Reader().parse(document, built));
  const std::string info = built["deviceInfo"].asString();
  Json::Value parsedInfo;
  ASSERT_TRUE(Json::Reader().parse(info, parsedInfo));

  struct Case {
    const char* name;
    const std::string& text;
    const Json::Value& parsed;
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"document",
       document,
       built,
       {"assistantVersion", "deviceFingerPrint", "deviceInfo", "firstDeviceFinger", "platform",
        "sdkType"}},
      {"deviceInfo",
       info,
       parsedInfo,
       {"cpuModel", "diskInfo", "firstMacAddress", "macAddress", "memoryInfo", "osVersion"}},
  };
  for (const Case& c : cases) {
    // Matching the full list checks that each object holds exactly these six keys and no others.
    EXPECT_EQ(c.parsed.getMemberNames(), c.keys) << c.name;
    std::size_t previous = 0;
    for (const std::string& key : c.keys) {
      // The leading line feed ties the key to the start of a line. Each position must lie past the
      // previous one, which is the printed order.
      const std::size_t at = c.text.find("\n   \"" + key + "\" : ");
      ASSERT_NE(at, std::string::npos) << c.name << ": " << key;
      EXPECT_GT(at, previous) << c.name << ": " << key;
      previous = at;
    }
  }
}

TEST_F(DocumentTest, EmptyFactsStillListEverySixKeys) {
  // With four facts empty, the inner object still prints every key, the empty ones as "".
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
  // The processor text mixes leading blanks, quotes, a backslash, a slash, a tab and an escape
  // byte, and the disk text holds two CRLF lines, so the values must survive escaping at both
  // levels.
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
  // For an object, size counts its members, so each level holds exactly six.
  EXPECT_EQ(document.size(), 6u);
  EXPECT_EQ(info.size(), 6u);
}

}  // namespace
