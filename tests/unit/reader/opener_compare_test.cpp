/*
 * Tests for CompareDocuments and its formatters. Each side is built from MachineValues, sealed and
 * opened through the fixtures, so it arrives as the reader would see it. Compare and Lines turn
 * two value sets into a verdict plus one formatted line per member. Changed and Machine derive
 * variants of the default machine. The cases check the printed member list, the verdict for each
 * kind of change (also with an outer "macAddress" placed as a hostile file might), documents
 * without addresses in "deviceInfo", the verdict line and JSON output, and members that only one
 * side has.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "opener_fixtures.h"
#include "reader/document/document_compare.h"

namespace {

// One FormatComparison string per member, kept in the order CompareDocuments filled the vector.
std::vector<std::string> Lines(const std::vector<MemberComparison>& members) {
  std::vector<std::string> lines;
  for (const MemberComparison& member : members) lines.push_back(FormatComparison(member));
  return lines;
}

// Builds, seals and opens both value sets, then compares them. The verdict comes back through the
// pointer, which must not be null, and the member comparisons are the return value.
std::vector<MemberComparison> Compare(const ActivationDocumentValues& oldValues,
                                      const ActivationDocumentValues& newValues,
                                      ComparisonVerdict* verdict) {
  std::vector<MemberComparison> members;
  *verdict = CompareDocuments(SealAndOpen(BuildActivationDocument(oldValues)),
                              SealAndOpen(BuildActivationDocument(newValues)), &members);
  return members;
}

// The document with an outer member of an inner name put first, as a hostile file might.
std::string WithOuterMacAddress(const ActivationDocumentValues& values, const std::string& mac) {
  std::string document = BuildActivationDocument(values);
  // The inserted text starts with three spaces and ends in a comma and a line break, like a member
  // line. Offset 2 assumes the built text opens with a brace and a line break, so the new member
  // lands just before the first one.
  document.insert(2, "   \"macAddress\" : \"" + mac + "\",\n");
  return document;
}

// The default machine with one edit applied by change.
ActivationDocumentValues Changed(const std::function<void(ActivationDocumentValues&)>& change) {
  ActivationDocumentValues values = MachineValues();
  change(values);
  return values;
}

TEST(DocumentCompare, PrintsEveryMemberOuterAndInner) {
  ActivationDocumentValues newValues = MachineValues();
  // Doubles the memory to 34210979840 bytes; the formatted text goes from "total 15.93 GB" to
  // "total 31.86 GB".
  newValues.memoryInfo = MachineMemory(2 * 17105489920);
  ComparisonVerdict verdict;
  const std::vector<std::string> lines = Lines(Compare(MachineValues(), newValues, &verdict));
  const std::string mac = "\"66-77-88-99-AA-BB\"";
  const std::string fingerprint = "\"" + FingerprintOf("66-77-88-99-AA-BB") + "\"";
  const std::string first = "\"" + FingerprintOf("00-11-22-33-44-55") + "\"";
  const std::string cpu = "\"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\"";
  // The expected values appear as quoted JSON, so the disk text's CR LF pairs show as \r\n.
  const std::string disk = "\"Serial 1:S3EVNX0K123456\\r\\nSerial 2:WD-WCC4N1234567\\r\\n\"";
  const std::string os = "\"windows 10 6.2\"";
  // No line is printed for "deviceInfo" itself. Its six inner members are listed between
  // deviceFingerPrint and firstDeviceFinger. Each line reads: name, same or changed, old value,
  // new value.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "assistantVersion same \"1.0\" \"1.0\"",
                       "deviceFingerPrint same " + fingerprint + " " + fingerprint,
                       "cpuModel same " + cpu + " " + cpu,
                       "diskInfo same " + disk + " " + disk,
                       "firstMacAddress same \"00-11-22-33-44-55\" \"00-11-22-33-44-55\"",
                       "macAddress same " + mac + " " + mac,
                       "memoryInfo changed \"total 15.93 GB\" \"total 31.86 GB\"",
                       "osVersion same " + os + " " + os,
                       "firstDeviceFinger same " + first + " " + first,
                       "platform same \"windows_x64\" \"windows_x64\"",
                       "sdkType same \"Lumetra\" \"Lumetra\"",
                   }));
  // Only the memory differs and both addresses match, so the verdict is facts changed rather than
  // another machine.
  EXPECT_EQ(verdict.verdict, CompareVerdict::kFactsChanged);
}

// Like Changed, but with both addresses given, so the fingerprints that MachineValues derives
// follow them.
ActivationDocumentValues Machine(const std::string& mac, const std::string& first,
                                 const std::function<void(ActivationDocumentValues&)>& change) {
  ActivationDocumentValues values = MachineValues(mac, first);
  change(values);
  return values;
}

void NoChange(ActivationDocumentValues&) {}
// Empties the disk text, which the addressesAlone cases depend on.
void NoDisks(ActivationDocumentValues& values) { values.diskInfo = ""; }

// Every verdict, from the inner members alone: an outer "macAddress" that copies the old
// device address, or one added to both files, changes none of them.
TEST(DocumentCompare, GivesEachVerdictFromTheInnerMembers) {
  const std::string mac = "66-77-88-99-AA-BB";
  const std::string first = "00-11-22-33-44-55";
  const std::string otherMac = "00-15-5D-01-02-03";
  // Differs from first only in its last byte.
  const std::string otherFirst = "00-11-22-33-44-66";
  // The status is what StatusOfVerdict must map the verdict to. addressesAlone is expected true
  // only when neither side has disk serials and the addresses differ.
  struct {
    const char* what;
    ActivationDocumentValues oldValues;
    ActivationDocumentValues newValues;
    CompareVerdict verdict;
    OpenStatus status;
    bool addressesAlone;
  } const cases[] = {
      {"the same file", MachineValues(), MachineValues(), CompareVerdict::kSameMachine,
       OpenStatus::kOpened, false},
      {"no disk serials, the same machine", Changed(NoDisks), Changed(NoDisks),
       CompareVerdict::kSameMachine, OpenStatus::kOpened, false},
      {"more memory", MachineValues(),
       Changed([](auto& v) { v.memoryInfo = MachineMemory(2 * 17105489920); }),
       CompareVerdict::kFactsChanged, OpenStatus::kOpened, false},
      {"a Windows upgrade", MachineValues(),
       Changed([](auto& v) { v.osVersion = "windows 11 10.0"; }), CompareVerdict::kFactsChanged,
       OpenStatus::kOpened, false},
      {"another disk", MachineValues(), Changed([](auto& v) { v.diskInfo = "Serial 1:X\r\n"; }),
       CompareVerdict::kFactsChanged, OpenStatus::kOpened, false},
      {"a fingerprint alone edited", MachineValues(),
       Changed([](auto& v) { v.deviceFingerPrint = FingerprintOf("x"); }),
       CompareVerdict::kFactsChanged, OpenStatus::kOpened, false},
      {"another first adapter", MachineValues(), Machine(mac, otherFirst, NoChange),
       CompareVerdict::kFirstAddressChanged, OpenStatus::kFirstAddressChanged, false},
      {"another first adapter and more memory", MachineValues(),
       Machine(mac, otherFirst, [](auto& v) { v.memoryInfo = MachineMemory(1 << 30); }),
       CompareVerdict::kFirstAddressChanged, OpenStatus::kFirstAddressChanged, false},
      {"another device adapter", MachineValues(), Machine(otherMac, first, NoChange),
       CompareVerdict::kDeviceAddressChanged, OpenStatus::kDeviceAddressChanged, false},
      {"both adapters replaced", MachineValues(), Machine(otherMac, otherFirst, NoChange),
       CompareVerdict::kDeviceAddressChanged, OpenStatus::kDeviceAddressChanged, false},
      {"another address, other disks", MachineValues(),
       Machine(otherMac, first, [](auto& v) { v.diskInfo = "Serial 1:X\r\n"; }),
       CompareVerdict::kOtherMachine, OpenStatus::kDevicesDiffer, false},
      {"another address, another processor", MachineValues(),
       Machine(otherMac, first, [](auto& v) { v.cpuModel = "AMD Ryzen 7 5800X 8-Core Processor"; }),
       CompareVerdict::kOtherMachine, OpenStatus::kDevicesDiffer, false},
      {"another address, no disk serials in either", Changed(NoDisks),
       Machine(otherMac, first, NoDisks), CompareVerdict::kOtherMachine, OpenStatus::kDevicesDiffer,
       true},
      {"another address, disk serials in one only", Changed(NoDisks),
       Machine(otherMac, first, NoChange), CompareVerdict::kOtherMachine,
       OpenStatus::kDevicesDiffer, false},
  };
  // The rules the rows show: matching addresses give same machine or facts changed. A new first
  // address alone gives first address changed, even with other facts changed. A new device address
  // gives device address changed, unless the disks or processor differ too, which gives other
  // machine.
  for (const auto& c : cases) {
    // "" adds no outer member. The second run adds an outer "macAddress" to NEW only, equal to
    // OLD's device address. "in both" adds one to each side. None of the three may move the
    // verdict.
    for (const char* outer : {"", "old's device address in NEW", "in both"}) {
      const std::string what = std::string(c.what) + (*outer ? ", outer macAddress " : "") + outer;
      // OLD gets the outer member only in the "in both" run; NEW gets it in both non-empty runs.
      const std::string oldText = std::string(outer) == "in both"
                                      ? WithOuterMacAddress(c.oldValues, mac)
                                      : BuildActivationDocument(c.oldValues);
      const std::string newText =
          *outer ? WithOuterMacAddress(c.newValues, mac) : BuildActivationDocument(c.newValues);
      std::vector<MemberComparison> members;
      const ComparisonVerdict verdict =
          CompareDocuments(SealAndOpen(oldText), SealAndOpen(newText), &members);
      // Compares the words rather than the enum values, so a failure prints a readable verdict.
      EXPECT_EQ(VerdictWords(verdict.verdict), std::string(VerdictWords(c.verdict))) << what;
      EXPECT_EQ(StatusOfVerdict(verdict.verdict), c.status) << what;
      EXPECT_EQ(verdict.addressesAlone, c.addressesAlone) << what;
    }
  }
}

// Without addresses in "deviceInfo" only equal files are one machine; an outer "macAddress"
// is no address. A file is its own machine, whatever it lacks.
TEST(DocumentCompare, NeedsTheAddressesInDeviceInfo) {
  // No "deviceInfo" at all, only an outer "macAddress"; otherText differs from it by one member.
  const std::string noObject = "{\"macAddress\" : \"x\"}\n";
  const std::string otherText = "{\"macAddress\" : \"x\", \"sdkType\" : \"y\"}\n";
  // Builds a document with an empty first address, then cuts that member out, so the inner object
  // lacks the key entirely.
  ActivationDocumentValues noFirst = MachineValues();
  noFirst.firstMacAddress = "";
  std::string withoutFirst = BuildActivationDocument(noFirst);
  // The pattern is escaped because "deviceInfo" is held as a JSON string inside the document. The
  // ASSERT stops the test if the built layout ever lacks it.
  const std::string firstMember = "\\\"firstMacAddress\\\" : \\\"\\\",\\n   ";
  ASSERT_NE(withoutFirst.find(firstMember), std::string::npos) << withoutFirst;
  withoutFirst.erase(withoutFirst.find(firstMember), firstMember.size());
  // Identical documents are one machine even without addresses. A first address present on one
  // side only counts as a changed first address.
  const struct {
    std::string oldText;
    std::string newText;
    CompareVerdict verdict;
  } cases[] = {
      {noObject, noObject, CompareVerdict::kSameMachine},
      {noObject, otherText, CompareVerdict::kOtherMachine},
      {withoutFirst, withoutFirst, CompareVerdict::kSameMachine},
      {withoutFirst, BuildActivationDocument(MachineValues()),
       CompareVerdict::kFirstAddressChanged},
  };
  for (const auto& c : cases) {
    std::vector<MemberComparison> members;
    // Only the verdict is checked here; the member list is discarded.
    EXPECT_EQ(CompareDocuments(SealAndOpen(c.oldText), SealAndOpen(c.newText), &members).verdict,
              c.verdict)
        << c.oldText << c.newText;
  }
}

TEST(DocumentCompare, StartsWithTheVerdict) {
  ComparisonVerdict verdict;
  // A verdict line names only the verdict, unless addressesAlone is set; then a note saying so is
  // added in parentheses.
  verdict.verdict = CompareVerdict::kDeviceAddressChanged;
  EXPECT_EQ(FormatVerdictLine(verdict), "verdict: device address changed");
  verdict.verdict = CompareVerdict::kOtherMachine;
  verdict.addressesAlone = true;
  EXPECT_EQ(FormatVerdictLine(verdict),
            "verdict: other machine (no disk serials in either file: the verdict rests on the "
            "addresses alone)");

  std::vector<MemberComparison> members;
  // Two hand-written documents without "deviceInfo" whose members differ, so the verdict is other
  // machine. The value of "c" carries a control character.
  const ComparisonVerdict judged =
      CompareDocuments(SealAndOpen("{\"a\" : \"1\", \"b\" : \"t\", \"sdkType\" : \"x\"}\n"),
                       SealAndOpen("{\"b\" : \"t\", \"c\" : \"x\\u001F\"}\n"), &members);
  EXPECT_EQ(FormatComparisonJson(judged, members),
            "{\"verdict\":\"other machine\",\"addressesAlone\":false,\"members\":["
            "{\"name\":\"a\",\"inner\":false,\"same\":false,\"old\":\"1\",\"new\":null},"
            "{\"name\":\"b\",\"inner\":false,\"same\":true,\"old\":\"t\",\"new\":\"t\"},"
            "{\"name\":\"sdkType\",\"inner\":false,\"same\":false,\"old\":\"x\",\"new\":null},"
            "{\"name\":\"c\",\"inner\":false,\"same\":false,\"old\":null,\"new\":\"x\\u001F\"}]}");
}

// Documents this program does not write still compare, member by member.
TEST(DocumentCompare, ShowsMembersOnlyOneDocumentHas) {
  std::vector<MemberComparison> members;
  // OLD has a single unknown member whose name holds a space; NEW is a full default document.
  CompareDocuments(SealAndOpen("{\"a b\" : \"1\"}\n"),
                   SealAndOpen(BuildActivationDocument(MachineValues())), &members);
  const std::vector<std::string> lines = Lines(members);
  ASSERT_GE(lines.size(), 2u);
  // A name that is no plain identifier is quoted, and the absent side prints as "(missing)". OLD's
  // own members come before those only NEW has.
  EXPECT_EQ(lines[0], "\"a b\" changed \"1\" (missing)");
  EXPECT_EQ(lines[1], "assistantVersion changed (missing) \"1.0\"");
}

}  // namespace
