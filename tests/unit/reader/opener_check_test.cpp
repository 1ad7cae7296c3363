/*
 * Tests the activation-document check by comparing the exact list of findings it gives for each
 * document. Documents come from MachineValues(), either through BuildActivationDocument with some
 * fields changed, or by parsing that output, editing the parsed values and printing them again.
 * Findings passes each text to TakeDocumentText and, when the opener refuses it, fills the
 * OpenedDocument by hand, so the check also sees texts the opener would not hand it. The cases
 * cover what the program writes, the form and size of each device text, one finding per wrong,
 * missing, added or mistyped member, and the same values printed in another layout.
 */
#include <gtest/gtest.h>
#include <json/writer.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "activation/json_text.h"
#include "device/cpu_model.h"
#include "device/disk_text.h"
#include "device/memory_text.h"
#include "device/os_version.h"
#include "opener_fixtures.h"
#include "reader/document/document_check.h"

namespace {

// The document of MachineValues() as a value, with the inner object beside it, so that a
// case can change either and print them again in the program's own layout.
struct EditableDocument {
  // The whole document as parsed; its "deviceInfo" member is a string holding the inner object's
  // text, not a nested object.
  Json::Value outer;
  // The object parsed from outer's "deviceInfo" string. A case sets it to null when it wants Print
  // to leave "deviceInfo" as the case set it.
  Json::Value inner;

  // Parses twice because the inner object only exists as text inside the outer one. A failed parse
  // is recorded by EXPECT_TRUE and the test goes on.
  EditableDocument() {
    const std::string text = BuildActivationDocument(MachineValues());
    EXPECT_TRUE(ParseJsonObject(text.data(), text.data() + text.size(), &outer));
    const std::string info = outer["deviceInfo"].asString();
    EXPECT_TRUE(ParseJsonObject(info.data(), info.data() + info.size(), &inner));
  }
  // A case that replaces the inner object by a non-object sets "deviceInfo" itself.
  std::string Print() {
    // Reprinting inner into the string is what makes edits to inner show up in the printed
    // document.
    if (inner.isObject()) outer["deviceInfo"] = PrintStyledJson(inner);
    return PrintStyledJson(outer);
  }
};

// Used for edits that ActivationDocumentValues cannot express: removing, adding or retyping
// members of either object. The result is printed by PrintStyledJson, not by
// BuildActivationDocument.
std::string Edited(const std::function<void(Json::Value& outer, Json::Value& inner)>& edit) {
  EditableDocument document;
  edit(document.outer, document.inner);
  return document.Print();
}

// Changes only the values and keeps the builder, so the result is in the program's own layout and
// differs from the passing document only where the edit reaches.
std::string Built(const std::function<void(ActivationDocumentValues& values)>& edit) {
  ActivationDocumentValues values = MachineValues();
  edit(values);
  return BuildActivationDocument(values);
}

// Empty indentation makes the writer put the whole value on one line. It gives the same values in
// a layout the program does not print.
std::string Compact(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// Taken as an opened document: also those that sealing would refuse (too long, a high byte
// at a block's start), which a file sealed elsewhere can still hold, and members of other
// types, which the opener refuses before any check but a caller may still hand it.
std::vector<std::string> Findings(const std::string& document) {
  std::vector<std::string> findings;
  OpenedDocument opened;
  // When the opener refuses, the fields are filled the way a caller could: the parsed root, the
  // text, and the inner text and object only when "deviceInfo" is a string. A failed inner parse
  // is ignored, so the check reports it itself.
  if (!TakeDocumentText(document, &opened)) {
    EXPECT_TRUE(ParseJsonObject(document.data(), document.data() + document.size(), &opened.root))
        << document;
    opened.document = document;
    // Indexing through a const reference keeps jsoncpp from inserting a null "deviceInfo" member
    // into root when it is missing.
    const Json::Value& info = static_cast<const Json::Value&>(opened.root)["deviceInfo"];
    opened.hasDeviceInfo = info.isString();
    if (opened.hasDeviceInfo) {
      opened.deviceInfo = info.asString();
      ParseJsonObject(opened.deviceInfo.data(), opened.deviceInfo.data() + opened.deviceInfo.size(),
                      &opened.deviceInfoObject);
    }
  }
  // Besides the findings, every case checks that the returned result means exactly "no findings".
  const bool passed = CheckActivationDocument(opened, &findings);
  EXPECT_EQ(passed, findings.empty());
  return findings;
}

TEST(DocumentCheck, PassesWhatThisProgramWrites) {
  // The unchanged machine values must give no findings at all.
  EXPECT_EQ(Findings(BuildActivationDocument(MachineValues())), std::vector<std::string>());
  // The longest texts the readers write: the largest version numbers, a whole brand
  // string, the most memory 64 bits count, and disk lines up to the 255 bytes that fit.
  EXPECT_EQ(Findings(Built([](ActivationDocumentValues& v) {
              // Nothing before the blank, as the " 10.0" case below also accepts. 4294967295 is
              // the largest 32-bit unsigned value, for each half of the pair.
              v.osVersion = " 4294967295.4294967295";
              v.cpuModel = std::string(kCpuBrandSize, 'c');
              // 2^64 bytes counted in units of 2^30 bytes is 2^34, which is 17179869184.
              v.memoryInfo = "total 17179869184.00 GB";
              // "Serial 1:" is 9 bytes and "\r\n" is 2, which makes 11. One byte more is kept back
              // for the buffer's terminator, so the line is kDiskTextSize - 1 bytes long: 255 for
              // a 256-byte buffer.
              v.diskInfo = "Serial 1:" + std::string(kDiskTextSize - 1 - 11, 'd') + "\r\n";
            })),
            std::vector<std::string>());
  // Quotes and backslashes in a fact print and check like any other bytes.
  EXPECT_EQ(Findings(Built([](ActivationDocumentValues& v) {
              v.cpuModel = "  \"quoted\" \\ ";
              // An empty disk text, with no lines at all, also passes.
              v.diskInfo = "";
            })),
            std::vector<std::string>());
}

// Each device text has the form its reader writes, whatever its size: the version table's
// name for the pair, CPUID's brand string, the memory text, the disk reader's lines.
TEST(DocumentCheck, ChecksTheFormOfEachDeviceText) {
  const std::string os =
      "osVersion: not \"<name> <major>.<minor>\" with the version table's "
      "name for the pair: ";
  const std::string cpu = "cpuModel: not a processor brand string (at most 48 printable bytes): ";
  const std::string memory = "memoryInfo: not \"total <G>.<hh> GB\": ";
  // Each case sets one inner text through Built and expects either no finding or exactly one.
  struct Case {
    InnerMember member;
    std::string text;
    std::string finding;  // "" when the program writes it
  } const cases[] = {
      {kInnerOsVersion, "windows 7 6.1", ""},
      {kInnerOsVersion, "Windows XP 5.1", ""},
      {kInnerOsVersion, " 10.0", ""},
      {kInnerOsVersion, " 0.0", ""},
      {kInnerOsVersion, "<script>alert(1)</script>", os + "\"<script>alert(1)</script>\""},
      {kInnerOsVersion, "windows 7 6.2", os + "\"windows 7 6.2\""},
      {kInnerOsVersion, "windows 10 10.0", os + "\"windows 10 10.0\""},
      {kInnerOsVersion, "windows 7 06.1", os + "\"windows 7 06.1\""},
      {kInnerOsVersion, "windows 7 6.1 ", os + "\"windows 7 6.1 \""},
      {kInnerOsVersion, " 4294967296.0", os + "\" 4294967296.0\""},
      {kInnerOsVersion, "", os + "\"\""},
      {kInnerCpuModel, "", ""},
      // The program does not trim: blanks that the processor puts first stay.
      {kInnerCpuModel, "       Intel(R) Pentium(R) 4 CPU 3.00GHz", ""},
      {kInnerCpuModel, "Intel\x1b]0;owned\x07", cpu + "\"Intel\\u001B]0;owned\\u0007\""},
      {kInnerCpuModel, "caf\xe9", cpu + "\"caf\\u00E9\""},
      {kInnerCpuModel, std::string(kCpuBrandSize + 1, 'c'),
       cpu + "\"" + std::string(kCpuBrandSize + 1, 'c') + "\""},
      {kInnerMemoryInfo, "", ""},
      {kInnerMemoryInfo, "total 0.00 GB", ""},
      {kInnerMemoryInfo, "total 15.93 GB", ""},
      {kInnerMemoryInfo, "total lots of GB", memory + "\"total lots of GB\""},
      {kInnerMemoryInfo, "total 15.9 GB", memory + "\"total 15.9 GB\""},
      {kInnerMemoryInfo, "total 015.93 GB", memory + "\"total 015.93 GB\""},
      {kInnerMemoryInfo, "total -1.00 GB", memory + "\"total -1.00 GB\""},
      {kInnerMemoryInfo, "total 17179869185.00 GB", memory + "\"total 17179869185.00 GB\""},
      {kInnerMemoryInfo, "total 15.93 GB\n", memory + "\"total 15.93 GB\\n\""},
      {kInnerDiskInfo, "", ""},
      {kInnerDiskInfo, "Serial 1:YX21\r\n", ""},
      // Gaps kept; a serial may hold blanks and punctuation after its first character.
      {kInnerDiskInfo, "Serial 1:A\r\nSerial 3:WD-WCC4 N1:2\r\nSerial 16:Z\r\n", ""},
      {kInnerDiskInfo, "Serial 1:YX21",
       "diskInfo: line 1 does not end in a carriage return and line feed"},
      {kInnerDiskInfo, "Serial 1:A\r\nSerial 2:B",
       "diskInfo: line 2 does not end in a carriage return and line feed"},
      {kInnerDiskInfo, "Serial 0:A\r\n",
       "diskInfo: line 1 is not \"Serial <drive>:<serial>\" for a drive from 1 to 16: "
       "\"Serial 0:A\""},
      {kInnerDiskInfo, "Serial 17:A\r\n",
       "diskInfo: line 1 is not \"Serial <drive>:<serial>\" for a drive from 1 to 16: "
       "\"Serial 17:A\""},
      {kInnerDiskInfo, "serial 01:A\r\n",
       "diskInfo: line 1 is not \"Serial <drive>:<serial>\" for a drive from 1 to 16: "
       "\"serial 01:A\""},
      {kInnerDiskInfo, "Serial 2:A\r\nSerial 2:B\r\n",
       "diskInfo: line 2 names drive 2 after drive 2"},
      {kInnerDiskInfo, "Serial 1:-A\r\n",
       "diskInfo: line 1 has a serial the serial cleaning never gives: \"-A\""},
      {kInnerDiskInfo, "Serial 1:A \r\n",
       "diskInfo: line 1 has a serial the serial cleaning never gives: \"A \""},
      {kInnerDiskInfo, "Serial 1:A\tB\r\n",
       "diskInfo: line 1 has a serial the serial cleaning never gives: \"A\\tB\""},
      {kInnerDiskInfo, "Serial 1:\r\n",
       "diskInfo: line 1 has a serial the serial cleaning never gives: \"\""},
  };
  // SCOPED_TRACE names the member and the text, so a failure shows which case it came from.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(kInnerMemberNames[c.member]) + " " + testing::PrintToString(c.text));
    const std::string document = Built([&](ActivationDocumentValues& v) {
      // Indexed by the InnerMember value, so this order must follow that enumeration. Slots 2 and
      // 3 are null, so no case may name those members.
      std::string* const texts[] = {&v.cpuModel, &v.diskInfo,   nullptr,
                                    nullptr,     &v.memoryInfo, &v.osVersion};
      *texts[c.member] = c.text;
    });
    // An empty finding string stands for an empty list of findings.
    EXPECT_EQ(Findings(document),
              c.finding.empty() ? std::vector<std::string>() : std::vector<std::string>{c.finding});
  }
}

// Each case expects the whole list of findings, in the order the check gives them, and each
// finding starts with the member it is about.
TEST(DocumentCheck, NamesTheMemberOfEachFinding) {
  // Built by concatenation because a string literal would end at the zero byte.
  const std::string zeroInside = std::string("00-11-22-33-44-55") + '\0' + "more";
  struct {
    const char* what;
    std::string document;
    std::vector<std::string> findings;
  } const cases[] = {
      {"fingerprint of another address",
       Built([](auto& v) { v.deviceFingerPrint = FingerprintOf("66-77-88-99-AA-BC"); }),
       {"deviceFingerPrint: not the fingerprint of macAddress"}},
      {"first fingerprint of the device address",
       Built([](auto& v) { v.firstDeviceFinger = v.deviceFingerPrint; }),
       {"firstDeviceFinger: not the fingerprint of firstMacAddress"}},
      {"fingerprint in upper case",
       Built([](auto& v) {
         // Upper case is refused, so the fingerprint comparison is exact down to letter case.
         for (char& c : v.deviceFingerPrint) c = static_cast<char>(std::toupper(c));
       }),
       {"deviceFingerPrint: not the fingerprint of macAddress"}},
      {"address one digit short, its own fingerprint",
       Built([](auto& v) {
         // Because the fingerprint matches the bad address, only the address finding appears and
         // no fingerprint finding is added.
         v.macAddress = "66-77-88-99-AA-B";
         v.deviceFingerPrint = FingerprintOf(v.macAddress);
       }),
       {"macAddress: not a valid adapter address: \"66-77-88-99-AA-B\""}},
      {"all-zero address, its own fingerprint",
       Built([](auto& v) {
         // An all-zero address is refused even though its fingerprint matches.
         v.firstMacAddress = "00-00-00-00-00-00";
         v.firstDeviceFinger = FingerprintOf(v.firstMacAddress);
       }),
       {"firstMacAddress: not a valid adapter address: \"00-00-00-00-00-00\""}},
      {"address with a zero byte inside, its own fingerprint",
       Built([&](auto& v) {
         v.firstMacAddress = zeroInside;
         v.firstDeviceFinger = FingerprintOf(zeroInside);
       }),
       {"firstMacAddress: not a valid adapter address: \"00-11-22-33-44-55\\u0000more\""}},
      {"addresses in lower case, their own fingerprints",
       Built([](auto& v) {
         // Lower case gets its own finding, separate from "not a valid adapter address". Both
         // addresses are reported in the same run.
         v.macAddress = "aa-bb-cc-dd-ee-ff";
         v.deviceFingerPrint = FingerprintOf(v.macAddress);
         v.firstMacAddress = "00-11-22-33-44-5e";
         v.firstDeviceFinger = FingerprintOf(v.firstMacAddress);
       }),
       {"macAddress: in lower case, not as this program writes it: \"aa-bb-cc-dd-ee-ff\"",
        "firstMacAddress: in lower case, not as this program writes it: "
        "\"00-11-22-33-44-5e\""}},
      {"a 200-byte processor text",
       Built([](auto& v) { v.cpuModel = std::string(200, 'c'); }),
       {"cpuModel: 200 bytes, more than the 127 its 128-byte buffer holds"}},
      {"every text one byte over its buffer",
       Built([](auto& v) {
         // Each buffer size used as a length is one byte over the most the buffer holds. Only the
         // size finding appears for each text, not a form finding as well.
         v.osVersion = std::string(kOsVersionTextSize, 'o');
         v.cpuModel = std::string(kCpuModelTextSize, 'c');
         v.memoryInfo = std::string(kMemoryTextSize, 'm');
         v.diskInfo = std::string(kDiskTextSize, 'd');
       }),
       {"osVersion: 64 bytes, more than the 63 its 64-byte buffer holds",
        "cpuModel: 128 bytes, more than the 127 its 128-byte buffer holds",
        "memoryInfo: 64 bytes, more than the 63 its 64-byte buffer holds",
        "diskInfo: 256 bytes, more than the 255 its 256-byte buffer holds"}},
      {"more blocks than sealing takes",
       Built([](auto& v) { v.diskInfo = std::string(7424, 'd'); }),
       {"diskInfo: 7424 bytes, more than the 255 its 256-byte buffer holds",
        "document: 62 blocks sealed, more than the 58 this program seals"}},
      {"a control byte and high bytes in a value the finding quotes",
       Built([](auto& v) { v.platform = "win\x1b\x9b\xe9"; }),
       {"platform: \"win\\u001B\\u009B\\u00E9\", not \"windows_x64\""}},
      {"another version",
       Built([](auto& v) { v.assistantVersion = "1.1"; }),
       {"assistantVersion: \"1.1\", not \"1.0\""}},
      {"another platform",
       Built([](auto& v) { v.platform = "linux_arm64"; }),
       {"platform: \"linux_arm64\", not \"windows_x64\""}},
      {"another SDK",
       Built([](auto& v) { v.sdkType = "lumetra"; }),
       {"sdkType: \"lumetra\", not \"Lumetra\""}},
      {"every fixed value other",
       Built([](auto& v) {
         // Three wrong fixed values give three findings, in the order assistantVersion, platform,
         // sdkType.
         v.assistantVersion = "";
         v.platform = "windows_x86";
         v.sdkType = "Other";
       }),
       {"assistantVersion: \"\", not \"1.0\"", "platform: \"windows_x86\", not \"windows_x64\"",
        "sdkType: \"Other\", not \"Lumetra\""}},
      {"outer member missing",
       Edited([](auto& outer, auto&) { outer.removeMember("sdkType"); }),
       {"sdkType: missing from the document"}},
      {"device description missing",
       Edited([](auto& outer, auto& inner) {
         // Nulling inner stops Print from writing "deviceInfo" back after it has been removed.
         inner = Json::Value();
         outer.removeMember("deviceInfo");
       }),
       {"deviceInfo: missing from the document"}},
      {"inner member missing",
       Edited([](auto&, auto& inner) { inner.removeMember("osVersion"); }),
       {"osVersion: missing from deviceInfo"}},
      {"address missing",
       Edited([](auto&, auto& inner) { inner.removeMember("macAddress"); }),
       {"macAddress: missing from deviceInfo"}},
      {"outer member added",
       Edited([](auto& outer, auto&) { outer["licence"] = "full"; }),
       {"\"licence\": not a member of the document"}},
      {"inner member added",
       Edited([](auto&, auto& inner) { inner["gpuModel"] = "x"; }),
       {"\"gpuModel\": not a member of deviceInfo"}},
      {"outer member not a string",
       Edited([](auto& outer, auto&) { outer["platform"] = 64; }),
       {"platform: not a string"}},
      {"version not a string",
       Edited([](auto& outer, auto&) { outer["assistantVersion"] = 1.0; }),
       {"assistantVersion: not a string"}},
      {"inner member not a string",
       Edited([](auto&, auto& inner) { inner["memoryInfo"] = Json::Value(Json::objectValue); }),
       {"memoryInfo: not a string"}},
      {"fingerprint not a string",
       Edited([](auto& outer, auto&) { outer["deviceFingerPrint"] = Json::Value(); }),
       {"deviceFingerPrint: not a string"}},
      {"deviceInfo not an object's text",
       Edited([](auto& outer, auto& inner) {
         // "[]" parses as JSON but not as an object, so the finding is about the text, not about
         // its syntax.
         inner = Json::Value();
         outer["deviceInfo"] = "[]";
       }),
       {"deviceInfo: not the text of a JSON object"}},
      {"deviceInfo an object, not its text",
       Edited([](auto& outer, auto& inner) {
         inner = Json::Value();
         // The object value fails the string test first, before any parse of its text.
         outer["deviceInfo"] = Json::Value(Json::objectValue);
       }),
       {"deviceInfo: not a string"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Findings(c.document), c.findings) << c.what;
  }
}

// The same values, every member in place and right, but not the bytes this program prints.
TEST(DocumentCheck, CatchesTheSameValuesPrintedOtherwise) {
  // Every case here holds the right values, so the only finding expected is about the printing: of
  // the outer document or of the inner text.
  const std::string document = BuildActivationDocument(MachineValues());
  const EditableDocument parts;
  // Keeps the outer layout but puts the inner object's text on one line.
  Json::Value compactInner = parts.outer;
  compactInner["deviceInfo"] = Compact(parts.inner);
  std::string reordered = document;
  const std::string platform = "   \"platform\" : \"windows_x64\",\n";
  const std::string sdkType = "   \"sdkType\" : \"Lumetra\"\n";
  // Swaps the last two lines of the document and moves the comma with them. This assumes the
  // sdkType line directly follows the platform line.
  reordered.replace(reordered.find(platform), platform.size() + sdkType.size(),
                    "   \"sdkType\" : \"Lumetra\",\n   \"platform\" : \"windows_x64\"\n");
  std::string duplicated = document;
  // Inserts a second "platform" key. It is used only in the opener-refusal loop at the end.
  duplicated.insert(duplicated.find("   \"platform\""), "   \"platform\" : \"arm64\",\n");
  std::string escaped = document;
  escaped.replace(escaped.find("Lumetra"), 1, "\\u004C");
  std::string lowerHex = Built([](auto& v) { v.cpuModel = "Intel\x1b"; });
  // In the outer text the inner escape appears with its backslash escaped again, 7 bytes in all.
  // Only the hex letter's case changes.
  lowerHex.replace(lowerHex.find("\\\\u001B"), 7, "\\\\u001b");

  const std::string outerFinding = "document: not printed as this program prints it";
  const std::string innerFinding = "deviceInfo: not printed as this program prints it";
  struct {
    const char* what;
    std::string document;
    std::string finding;
  } const cases[] = {
      {"all on one line", Compact(parts.outer), outerFinding},
      {"inner object on one line", PrintStyledJson(compactInner), innerFinding},
      {"no line feed at the end", document.substr(0, document.size() - 1), outerFinding},
      {"tab indent",
       [&] {
         // Replaces the first three-blank indent with a tab.
         std::string tabs = document;
         tabs.replace(tabs.find("   "), 3, "\t");
         return tabs;
       }(),
       outerFinding},
      {"keys out of order", reordered, outerFinding},
      {"an escape this program never writes", escaped, outerFinding},
      {"lower-case hex in the inner text", lowerHex, innerFinding},
  };
  for (const auto& c : cases) {
    std::vector<std::string> findings = Findings(c.document);
    // No brand string holds the control byte that shows the escape's printing.
    if (c.document == lowerHex) {
      ASSERT_FALSE(findings.empty());
      // rfind at position 0 is a prefix test: the first finding must be the cpuModel form finding
      // caused by the control byte.
      EXPECT_EQ(findings.front().rfind("cpuModel: not a processor brand string", 0), 0u);
      findings.erase(findings.begin());
    }
    EXPECT_EQ(findings, std::vector<std::string>{c.finding}) << c.what;
  }
  // A key twice (one reader keeping the first, another the last) or a comment never reaches
  // the check: the opener refuses them.
  for (const std::string& refused : {duplicated, "// edited\n" + document}) {
    OpenedDocument opened;
    // Both texts must be refused before any check could run on them.
    EXPECT_FALSE(TakeDocumentText(refused, &opened)) << refused;
  }
}

}  // namespace
