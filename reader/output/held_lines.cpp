/*
 * Holds each file's line head until the run ends: the first in m_firstHead, and from the second on
 * every head appended to a temporary file, into which the first is copied at offset 0. Each head
 * is then known only by its start offset and the length of its quoted path, and is read back by
 * seeking to it. Head and QuotedFile come after the last Add and FinishWriting.
 * PrepareTemporaryFile can make that file early; the next Add that needs one takes it.
 */
#include "reader/output/held_lines.h"

#include <cerrno>
#include <cstdlib>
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

namespace {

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
  // Up to 100 names are tried: a name already taken (EEXIST) moves the counter on, any other error
  // ends the search. The counter is static, so a later call in the same process starts past the
  // names already used.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    const std::filesystem::path path = folder / ("quorvin-open-" + std::to_string(_getpid()) + "-" +
                                                 std::to_string(counter++) + ".tmp");
    fd =
        _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_NOINHERIT,
               _S_IREAD | _S_IWRITE);
    cause = errno;
    if (fd < 0 && cause != EEXIST) break;
  }
#else
  // mkstemp rewrites the six X's in path's own buffer with a unique name and creates the file
  // exclusively, so path then holds the name unlink needs.
  std::string path = (folder / "quorvin-open-XXXXXX").string();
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
  // fdopen failed: the descriptor is closed so it does not leak, and fdopen's errno replaces the
  // creation's.
  if (fd >= 0 && file == nullptr) {
    cause = errno;
#ifdef _WIN32
    _close(fd);
#else
    close(fd);
#endif
  }
  if (file == nullptr) {
    *fault = "the temporary file for the lines of the run cannot be made in " + folder.string() +
             ": " + SystemWords(cause);
  }
  return file;
}

// The file PrepareTemporaryFile made, or what it met, until a run takes it.
struct PreparedTemporaryFile {
  bool made = false;
  std::FILE* file = nullptr;
  std::string fault;
};
// One per process: PrepareTemporaryFile fills it and the next OpenTemporaryFile empties it.
PreparedTemporaryFile g_preparedTemporaryFile;

std::FILE* OpenTemporaryFile(std::string* fault) {
  PreparedTemporaryFile& prepared = g_preparedTemporaryFile;
  // Nothing prepared: the file is made now. Otherwise the prepared file, or its fault, is handed
  // over once, and made is cleared so the run after it makes its own.
  if (!prepared.made) return MakeTemporaryFile(fault);
  prepared.made = false;
  if (prepared.file == nullptr) *fault = prepared.fault;
  return std::exchange(prepared.file, nullptr);
}

}  // namespace

void PrepareTemporaryFile() {
  PreparedTemporaryFile& prepared = g_preparedTemporaryFile;
  if (prepared.made) return;
  prepared.file = MakeTemporaryFile(&prepared.fault);
  prepared.made = true;
}

CHeldLines::~CHeldLines() {
  if (m_spool != nullptr) std::fclose(m_spool);
}

bool CHeldLines::Spool(const std::string& head, std::string* fault) {
  if (std::fwrite(head.data(), 1, head.size(), m_spool) != head.size()) {
    *fault = "the temporary file for the lines of the run cannot be written: " + SystemWords(errno);
    return false;
  }
  // m_end advances only after a complete write, so it is always where the next head starts.
  m_end += head.size();
  return true;
}

bool CHeldLines::Add(const std::string& head, std::size_t fileTextLength, std::string* fault) {
  if (m_kept.size() == std::numeric_limits<std::uint32_t>::max()) {
    *fault = "more files than one run can group";
    return false;
  }
  Kept kept;
  kept.offset = m_end;
  kept.fileTextLength = static_cast<std::uint32_t>(fileTextLength);
  // The first head stays in memory, so a run of one file makes no temporary file.
  if (m_kept.empty()) {
    m_firstHead = head;
  } else {
    // The second head opens the file: the first head is written at offset 0, and this head's
    // offset is taken again after it. Example: a first head of 150 bytes puts the second at offset
    // 150.
    if (m_spool == nullptr) {
      m_spool = OpenTemporaryFile(fault);
      if (m_spool == nullptr || !Spool(m_firstHead, fault)) return false;
      m_firstHead = std::string();
      kept.offset = m_end;
    }
    if (!Spool(head, fault)) return false;
  }
  m_kept.push_back(kept);
  return true;
}

bool CHeldLines::ReadBack(std::uint64_t offset, std::size_t length, std::string* text,
                          std::string* fault) {
  text->resize(length);
  // The seek also satisfies C's rule that input may follow output on the same stream only after a
  // flush or a positioning call.
  if (!SeekTo(m_spool, offset) || std::fread(&(*text)[0], 1, length, m_spool) != length) {
    const int cause = errno;
    *fault = "the temporary file for the lines of the run cannot be read back: " +
             (std::ferror(m_spool) ? SystemWords(cause) : std::string("it is shorter"));
    return false;
  }
  return true;
}

bool CHeldLines::FinishWriting(std::string* fault) {
  if (m_spool != nullptr && std::fflush(m_spool) != 0) {
    *fault = "the temporary file for the lines of the run cannot be written: " + SystemWords(errno);
    return false;
  }
  return true;
}

bool CHeldLines::Head(std::size_t index, std::string* head, std::string* fault) {
  if (m_spool == nullptr) {
    *head = m_firstHead;
    return true;
  }
  // A head ends where the next one starts, the last at m_end. Example: offsets 0, 150, 310 and
  // m_end 480 give the third head 170 bytes.
  const std::uint64_t end = index + 1 < m_kept.size() ? m_kept[index + 1].offset : m_end;
  return ReadBack(m_kept[index].offset, static_cast<std::size_t>(end - m_kept[index].offset), head,
                  fault);
}

bool CHeldLines::QuotedFile(std::size_t index, std::string* text, std::string* fault) {
  if (m_spool == nullptr) {
    *text = m_firstHead.substr(kFileAt, m_kept[index].fileTextLength);
    return true;
  }
  return ReadBack(m_kept[index].offset + kFileAt, m_kept[index].fileTextLength, text, fault);
}
