/*
 * Holds each file's line of a run until every file has been seen, then appends its "sameDeviceAs"
 * list and writes the lines out in the order given. CSameDeviceLines::Add keeps the first line
 * head in memory and, from the second file on, spools every head to a temporary file, recording
 * its offset, path length and fingerprint. WriteOut builds a CSameDeviceIndex over the known
 * fingerprints, reads each head and the quoted paths of its same-device files back from the spool,
 * and closes the line with FinishFileLine. PrepareTemporaryFile may make that spool ahead of time;
 * the next run takes it once.
 */
#include "tools/quorvin-open/same_device.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#else
#include <stdlib.h>
#include <unistd.h>
#endif

#include "activation/document.h"

namespace {

// Only lower-case digits count, so a fingerprint written in upper case is left unknown.
int LowerHexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string SystemWords(int error) { return std::generic_category().message(error); }

// Past 2 GiB too, where long is 32 bits.
bool SeekTo(std::FILE* file, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The folder the environment names for temporary files, as the library looks for it; the
// library's own answer is not always given with its error.
std::string NamedTemporaryFolder() {
#ifdef _WIN32
  // The first of these variables that is set and not empty is named in the message; on neither
  // platform is it used to choose the folder.
  const char* const names[] = {"TMP", "TEMP"};
#else
  const char* const names[] = {"TMPDIR", "TMP", "TEMP", "TEMPDIR"};
#endif
  for (const char* name : names) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return value;
  }
  return "(none named)";
}

// A file for this process alone that the system removes once it is closed (or the process
// ends), in the temporary folder ($TMPDIR, or the user's on Windows); null with *fault when
// none can be made.
std::FILE* MakeTemporaryFile(std::string* fault) {
  std::filesystem::path folder;
  try {
    // temp_directory_path throws when it finds no usable folder; the fault then names what the
    // environment asked for.
    folder = std::filesystem::temp_directory_path();
  } catch (const std::filesystem::filesystem_error& error) {
    *fault = "no temporary folder for the lines of the run: " + NamedTemporaryFolder() + ": " +
             error.code().message();
    return nullptr;
  }
  int fd = -1;
  int cause = 0;
#ifdef _WIN32
  // _O_TEMPORARY deletes it at the last close; _O_EXCL makes the name this run's.
  static unsigned counter = 0;
  // Each attempt takes a new counter value; up to 100 names are tried.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    const std::filesystem::path path =
        folder / ("quorvin-open-" + std::to_string(_getpid()) + "-" +
                  std::to_string(counter++) + ".tmp");
    fd = _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY |
                                  _O_NOINHERIT,
                _S_IREAD | _S_IWRITE);
    cause = errno;
    // Only a name already taken is worth another try; any other error ends the loop with that
    // errno.
    if (fd < 0 && cause != EEXIST) break;
  }
#else
  std::string path = (folder / "quorvin-open-XXXXXX").string();
  // mkstemp replaces the XXXXXX in place, so the path string must be writable.
  fd = mkstemp(&path[0]);
  cause = errno;
  // Unlinked at once: nothing is left behind however the run ends.
  if (fd >= 0) unlink(path.c_str());
#endif
#ifdef _WIN32
  std::FILE* file = fd < 0 ? nullptr : _fdopen(fd, "w+b");
#else
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "w+b");
#endif
  // The descriptor is not yet owned by a stream, so it is closed here, and the fault reports
  // fdopen's error rather than the open's.
  if (fd >= 0 && file == nullptr) {
    cause = errno;
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
  }
  if (file == nullptr) {
    *fault = "the temporary file for the lines of the run cannot be made in " +
             folder.string() + ": " + SystemWords(cause);
  }
  return file;
}

// The file PrepareTemporaryFile made, or what it met, until a run takes it.
struct PreparedTemporaryFile {
  bool made = false;
  std::FILE* file = nullptr;
  std::string fault;
};
PreparedTemporaryFile g_preparedTemporaryFile;

std::FILE* OpenTemporaryFile(std::string* fault) {
  PreparedTemporaryFile& prepared = g_preparedTemporaryFile;
  // Nothing prepared: the file is made now, with the same faults.
  if (!prepared.made) return MakeTemporaryFile(fault);
  // A prepared file or fault is handed out once; a later run makes its own.
  prepared.made = false;
  if (prepared.file == nullptr) *fault = prepared.fault;
  return std::exchange(prepared.file, nullptr);
}

}  // namespace

void PrepareTemporaryFile() {
  PreparedTemporaryFile& prepared = g_preparedTemporaryFile;
  // A second call keeps the first file instead of leaking it.
  if (prepared.made) return;
  prepared.file = MakeTemporaryFile(&prepared.fault);
  prepared.made = true;
}

DeviceFingerprint DeviceFingerprintOf(const OpenedDocument& opened) {
  DeviceFingerprint fingerprint;
  const Json::Value& value = opened.root[kOuterMemberNames[kOuterDeviceFingerPrint]];
  if (!value.isString()) return fingerprint;
  const std::string text = value.asString();
  // Two hex digits per byte: "0a" gives 0 << 4 | 10, the byte 10; any other length leaves the
  // fingerprint unknown.
  if (text.size() != 2 * sizeof fingerprint.bytes) return fingerprint;
  for (std::size_t i = 0; i < sizeof fingerprint.bytes; ++i) {
    const int high = LowerHexValue(text[2 * i]);
    const int low = LowerHexValue(text[2 * i + 1]);
    // One bad pair makes the whole fingerprint unknown, never partly filled.
    if (high < 0 || low < 0) return DeviceFingerprint();
    fingerprint.bytes[i] = static_cast<unsigned char>(high << 4 | low);
  }
  fingerprint.known = true;
  return fingerprint;
}

// The head ends without its closing brace; a file that did not open gets null, an opened one a
// list, [] when no other file shares its fingerprint.
void FinishFileLine(bool opened, const std::vector<std::string>& quotedOthers, std::string* line) {
  *line += ",\"sameDeviceAs\":";
  if (!opened) {
    *line += "null}";
    return;
  }
  *line += '[';
  for (std::size_t i = 0; i < quotedOthers.size(); ++i) {
    if (i != 0) *line += ',';
    *line += quotedOthers[i];
  }
  *line += "]}";
}

CSameDeviceIndex::CSameDeviceIndex(std::size_t count, FingerprintOf fingerprintOf)
    : m_fingerprintOf(std::move(fingerprintOf)) {
  for (std::size_t i = 0; i < count; ++i) {
    // Files with no known fingerprint are left out of the order, so they are never anyone's other.
    if (m_fingerprintOf(i) != nullptr) m_order.push_back(static_cast<std::uint32_t>(i));
  }
  std::sort(m_order.begin(), m_order.end(),
            [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
}

bool CSameDeviceIndex::Before(std::uint32_t a, std::uint32_t b) const {
  const int order = std::memcmp(m_fingerprintOf(a), m_fingerprintOf(b), 16);
  // Ties broken by index make the order total, so each index has one place and lower_bound in
  // Others finds the file itself.
  return order != 0 ? order < 0 : a < b;
}

std::vector<std::size_t> CSameDeviceIndex::Others(std::size_t index) const {
  std::vector<std::size_t> others;
  const unsigned char* mine = m_fingerprintOf(index);
  if (mine == nullptr) return others;
  const auto self = static_cast<std::uint32_t>(index);
  // With fingerprints A, B, A for files 0, 1, 2 and A before B, the order is 0, 2, 1; for 2 this
  // lands on it, walks back to 0 and forward until 1 differs, giving [0].
  const auto at = std::lower_bound(m_order.begin(), m_order.end(), self,
                                   [this](std::uint32_t a, std::uint32_t b) { return Before(a, b); });
  const auto same = [&](std::uint32_t other) {
    return std::memcmp(m_fingerprintOf(other), mine, 16) == 0;
  };
  auto first = at;
  while (first != m_order.begin() && same(*(first - 1))) --first;
  // Sorted by index within one fingerprint: the others come out in the order given.
  for (auto it = first; it != m_order.end() && same(*it); ++it) {
    if (*it != self) others.push_back(*it);
  }
  return others;
}

CSameDeviceLines::~CSameDeviceLines() {
  if (m_spool != nullptr) std::fclose(m_spool);
}

bool CSameDeviceLines::Spool(const std::string& head, std::string* fault) {
  if (std::fwrite(head.data(), 1, head.size(), m_spool) != head.size()) {
    *fault = "the temporary file for the lines of the run cannot be written: " +
             SystemWords(errno);
    return false;
  }
  // m_end is the spool's length so far, and each kept offset is where that file's head starts in
  // it.
  m_end += head.size();
  return true;
}

bool CSameDeviceLines::Add(const std::string& head, std::size_t fileTextLength, bool opened,
                           const DeviceFingerprint& fingerprint, std::string* fault) {
  // Indexes are kept as 32-bit values in CSameDeviceIndex.
  if (m_kept.size() == std::numeric_limits<std::uint32_t>::max()) {
    *fault = "more files than one run can group";
    return false;
  }
  Kept kept;
  kept.offset = m_end;
  kept.fileTextLength = static_cast<std::uint32_t>(fileTextLength);
  kept.opened = opened;
  kept.known = fingerprint.known;
  std::memcpy(kept.fingerprint, fingerprint.bytes, sizeof kept.fingerprint);
  // The first head stays in memory, so a run of one file never makes the temporary file.
  if (m_kept.empty()) {
    m_firstHead = head;
  } else {
    if (m_spool == nullptr) {
      m_spool = OpenTemporaryFile(fault);
      if (m_spool == nullptr || !Spool(m_firstHead, fault)) return false;
      m_firstHead = std::string();
      // The first head has just been spooled, so this file's head starts after it.
      kept.offset = m_end;
    }
    if (!Spool(head, fault)) return false;
  }
  m_kept.push_back(kept);
  return true;
}

bool CSameDeviceLines::ReadBack(std::uint64_t offset, std::size_t length, std::string* text,
                                std::string* fault) {
  text->resize(length);
  if (!SeekTo(m_spool, offset) ||
      std::fread(&(*text)[0], 1, length, m_spool) != length) {
    const int cause = errno;
    *fault = "the temporary file for the lines of the run cannot be read back: " +
             (std::ferror(m_spool) ? SystemWords(cause) : std::string("it is shorter"));
    return false;
  }
  return true;
}

bool CSameDeviceLines::WriteOut(const std::function<bool(const std::string&)>& writeLine,
                                std::string* fault) {
  fault->clear();
  std::string line;
  if (m_spool == nullptr) {
    // One file or none: no other file to be the same as.
    if (m_kept.empty()) return true;
    line = m_firstHead;
    FinishFileLine(m_kept[0].opened, {}, &line);
    return writeLine(line);
  }
  // The heads may still sit in the stream's buffer; reading back before the flush would miss them.
  if (std::fflush(m_spool) != 0) {
    *fault = "the temporary file for the lines of the run cannot be written: " +
             SystemWords(errno);
    return false;
  }
  const CSameDeviceIndex index(m_kept.size(), [this](std::size_t i) -> const unsigned char* {
    return m_kept[i].known ? m_kept[i].fingerprint : nullptr;
  });
  std::vector<std::string> quotedOthers;
  for (std::size_t i = 0; i < m_kept.size(); ++i) {
    quotedOthers.clear();
    for (const std::size_t other : index.Others(i)) {
      // The quoted path follows {"file": at the start of the other's line.
      constexpr std::size_t kFileAt = sizeof "{\"file\":" - 1;
      quotedOthers.emplace_back();
      if (!ReadBack(m_kept[other].offset + kFileAt, m_kept[other].fileTextLength,
                    &quotedOthers.back(), fault)) {
        return false;
      }
    }
    // A head runs up to the next one's offset; the last runs to the spool's end.
    const std::uint64_t end = i + 1 < m_kept.size() ? m_kept[i + 1].offset : m_end;
    if (!ReadBack(m_kept[i].offset, static_cast<std::size_t>(end - m_kept[i].offset), &line,
                  fault)) {
      return false;
    }
    FinishFileLine(m_kept[i].opened, quotedOthers, &line);
    if (!writeLine(line)) return false;
  }
  return true;
}
