#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "opener_fixtures.h"
#include "tools/quorvin-open/document_compare.h"

namespace {

std::vector<std::string> Lines(const std::vector<MemberComparison>& members) {
  std::vector<std::string> lines;
  for (const MemberComparison& member : members) lines.push_back(FormatComparison(member));
  return lines;
}

std::vector<MemberComparison> Compare(const ActivationDocumentValues& oldValues,
                                      const ActivationDocumentValues& newValues, bool* sameDevice) {
  std::vector<MemberComparison> members;
  *sameDevice = CompareDocuments(SealAndOpen(BuildActivationDocument(oldValues)),
                                 SealAndOpen(BuildActivationDocument(newValues)), &members);
  return members;
}

ActivationDocumentValues Changed(const std::function<void(ActivationDocumentValues&)>& change) {
  ActivationDocumentValues values = MachineValues();
  change(values);
  return values;
}

TEST(DocumentCompare, PrintsEveryMemberOuterAndInner) {
  ActivationDocumentValues newValues = MachineValues();
  newValues.memoryInfo = MachineMemory(2 * 17105489920);
  bool sameDevice = false;
  const std::vector<std::string> lines = Lines(Compare(MachineValues(), newValues, &sameDevice));
  const std::string mac = "\"66-77-88-99-AA-BB\"";
  const std::string fingerprint = "\"" + FingerprintOf("66-77-88-99-AA-BB") + "\"";
  const std::string first = "\"" + FingerprintOf("00-11-22-33-44-55") + "\"";
  const std::string cpu = "\"Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz\"";
  const std::string disk = "\"Serial 1:S3EVNX0K123456\\r\\nSerial 2:WD-WCC4N1234567\\r\\n\"";
  const std::string os = "\"windows 10 6.2\"";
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
  EXPECT_TRUE(sameDevice);
}

// Only the device address and its fingerprint tell another machine.
TEST(DocumentCompare, TellsAnotherMachineByAddressAndFingerprint) {
  struct {
    const char* what;
    ActivationDocumentValues newValues;
    std::vector<std::string> changed;
    bool sameDevice;
  } const cases[] = {
      {"the same file", MachineValues(), {}, true},
      {"another disk",
       Changed([](auto& v) { v.diskInfo = "Serial 1:S3EVNX0K999999\r\n"; }),
       {"diskInfo"},
       true},
      {"another first adapter",
       MachineValues("66-77-88-99-AA-BB", "00-11-22-33-44-66"),
       {"firstMacAddress", "firstDeviceFinger"},
       true},
      {"another machine",
       MachineValues("66-77-88-99-AA-BC"),
       {"deviceFingerPrint", "macAddress"},
       false},
      {"the address alone edited",
       Changed([](auto& v) { v.macAddress = "66-77-88-99-AA-BC"; }),
       {"macAddress"},
       false},
      {"the fingerprint alone edited",
       Changed([](auto& v) { v.deviceFingerPrint = FingerprintOf("x"); }),
       {"deviceFingerPrint"},
       false},
  };
  for (const auto& c : cases) {
    bool sameDevice = !c.sameDevice;
    std::vector<std::string> changed;
    for (const MemberComparison& member : Compare(MachineValues(), c.newValues, &sameDevice)) {
      if (!member.same) changed.push_back(member.name);
    }
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(sameDevice, c.sameDevice) << c.what;
  }
}

// Documents this program does not write still compare, member by member.
TEST(DocumentCompare, ShowsMembersOnlyOneDocumentHas) {
  std::vector<MemberComparison> members;
  const bool sameDevice =
      CompareDocuments(SealAndOpen("{\"deviceInfo\" : \"not an object\", \"a b\" : 1}\n"),
                       SealAndOpen(BuildActivationDocument(MachineValues())), &members);
  const std::vector<std::string> lines = Lines(members);
  EXPECT_FALSE(sameDevice);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "\"a b\" changed 1 (missing)");
  EXPECT_EQ(lines[1], "deviceInfo changed \"not an object\" (missing)");
  EXPECT_EQ(lines[2], "assistantVersion changed (missing) \"1.0\"");
}

}  // namespace
