/*
 * Drives AssembleDiskText with a reader that serves serials from a map and records each drive
 * number it is asked for. The reader places a map text at offset 36 of a zeroed query output and
 * runs ExtractDriveSerial on it, so the cleaning and exchange rules tested in serial_text_test
 * apply here too. DiskText resets the shared globals before each run, so the tests depend on
 * running one at a time.
 */
#include "device/disk_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "device/serial_text.h"

namespace {

// Drive number -> serial text as a descriptor carries it; other drives give nothing.
const std::map<int, std::string>* g_descriptors;
std::vector<int> g_asked;

unsigned ReadFakeDrive(char* serial, unsigned size, int drive) {
  g_asked.push_back(drive);
  const auto found = g_descriptors->find(drive);
  if (found == g_descriptors->end()) return 0;
  std::vector<unsigned char> output(kQueryOutputSize, 0);
  std::memcpy(output.data() + 36, found->second.data(), found->second.size());
  return ExtractDriveSerial(output.data(), 36, serial, size);
}

std::string DiskText(const std::map<int, std::string>& descriptors) {
  g_descriptors = &descriptors;
  g_asked.clear();
  char text[kDiskTextSize] = {};
  AssembleDiskText(ReadFakeDrive, text);
  // Whatever lines were written or left out, the last byte must still be the terminator.
  EXPECT_EQ(text[kDiskTextSize - 1], '\0');
  return text;
}

TEST(DiskText, OneLinePerDriveWithASerial) {
  // "Serial 1:" (9) + 244 + "\r\n" (2) makes 255 characters, which with the terminator fills
  // kDiskTextSize exactly, so two more bytes no longer fit.
  const std::string a244(244, 'A');
  const struct {
    const char* name;
    std::map<int, std::string> descriptors;
    std::string text;
  } cases[] = {
      {"one drive", {{0, "XY12"}}, "Serial 1:YX21\r\n"},
      {"gaps keep their numbers", {{0, "AB"}, {2, "CD"}}, "Serial 1:BA\r\nSerial 3:DC\r\n"},
      {"the last drive", {{15, "ZZ"}}, "Serial 16:ZZ\r\n"},
      {"unusable serials add no line",
       {{0, "A.B1"}, {1, "XY\t12"}, {3, "3A3B"}, {4, "31303332"}},
       "Serial 5:0123\r\n"},
      {"no drive", {}, ""},
      {"a line that fills the text exactly", {{0, a244}}, "Serial 1:" + a244 + "\r\n"},
      {"a longer line is left out", {{0, a244 + "AA"}}, ""},
      {"a cut serial of 255 never fits", {{0, std::string(300, 'C')}}, ""},
      {"no line after one that does not fit",
       {{0, std::string(200, 'D')}, {1, std::string(60, 'E')}, {2, "FF"}},
       "Serial 1:" + std::string(200, 'D') + "\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(DiskText(c.descriptors), c.text) << c.name;
}

TEST(DiskText, AsksEveryDriveInOrder) {
  DiskText({{1, "AB"}});
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  EXPECT_EQ(g_asked, all);
}

}  // namespace
