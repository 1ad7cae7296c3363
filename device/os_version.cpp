#include "device/os_version.h"

#include <cinttypes>
#include <cstdio>

namespace {

struct OsName {
  std::uint32_t major;
  std::uint32_t minor;
  const char* name;
};

// The names and their pairs are the document's vocabulary, capitals included; they are
// not the marketing names of every pair (6.0 and 5.2 read as shown on purpose).
// "windows 10" for 6.2 holds only while the program's manifest (made from res/quorvin.manifest.in)
// has no supportedOS entry: Windows 8 and later then all answer 6.2, while with one
// Windows 10 answers 10.0, a pair this table does not name.
constexpr OsName kOsNames[] = {
    {5, 0, "Windows 2000"},  {5, 1, "Windows XP"}, {6, 0, "Windows 2003"},
    {5, 2, "windows vista"}, {6, 1, "windows 7"},  {6, 2, "windows 10"},
};

}  // namespace

const char* LookUpOsName(std::uint32_t major, std::uint32_t minor) {
  for (const OsName& row : kOsNames) {
    if (row.major == major && row.minor == minor) return row.name;
  }
  return "";
}

void FormatOsVersionText(std::uint32_t major, std::uint32_t minor, char* text) {
  // Unsigned decimal: the numbers are unsigned 32-bit and must never print as negative.
  std::snprintf(text, kOsVersionTextSize, "%s %" PRIu32 ".%" PRIu32, LookUpOsName(major, minor),
                major, minor);
}
