/*
 * Opens inputs as raw descriptors, checks what kind of object each is before anything is read, and
 * reads them with a hard size bound. OpenInputFile fills a CInputFile, which owns the descriptor
 * unless it is standard input. The object can be moved but not copied. It is either read in chunks
 * through Read and ReadBounded, or handed over whole to a stdio stream by ReleaseToStream. Small
 * wrappers hide the different stat and close calls of Windows and POSIX.
 */
#include "reader/inputs/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include "reader/confinement/read_policy.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

#ifdef _WIN32
using StatBuffer = struct _stat64;
int StatOf(int fd, StatBuffer* info) { return _fstat64(fd, info); }
bool IsRegular(const StatBuffer& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
bool IsFolderMode(const StatBuffer& info) { return (info.st_mode & _S_IFMT) == _S_IFDIR; }
bool IsPipe(const StatBuffer& info) { return (info.st_mode & _S_IFMT) == _S_IFIFO; }
// The Windows branch never classes an input as a socket.
bool IsSocket(const StatBuffer&) { return false; }
int CloseDescriptor(int fd) { return _close(fd); }
#else
using StatBuffer = struct stat;
int StatOf(int fd, StatBuffer* info) { return fstat(fd, info); }
bool IsRegular(const StatBuffer& info) { return S_ISREG(info.st_mode); }
bool IsFolderMode(const StatBuffer& info) { return S_ISDIR(info.st_mode); }
bool IsPipe(const StatBuffer& info) { return S_ISFIFO(info.st_mode); }
bool IsSocket(const StatBuffer& info) { return S_ISSOCK(info.st_mode); }
int CloseDescriptor(int fd) { return close(fd); }
#endif

std::string DescribeOpenError(int error, bool followLinks) {
  if (error == ENOENT) return "no such file";
  if (error == EACCES || error == EPERM) return "not readable (permission denied)";
  if (error == EISDIR) return "a folder, not a file";
#ifndef _WIN32
  // ELOOP is named as a refused link only when links are not followed; otherwise it keeps the
  // system's words.
  if (!followLinks && error == ELOOP) return "a symbolic link, not followed";
#else
  (void)followLinks;
#endif
  return std::strerror(error);
}

std::string DescribeKind(const StatBuffer& info) {
  if (IsFolderMode(info)) return "a folder, not a file";
  if (IsPipe(info)) return "a FIFO, not a regular file";
  if (IsSocket(info)) return "a socket, not a regular file";
  // Whatever is neither a folder, a FIFO nor a socket falls through to here and is named a device.
  return "a device, not a regular file";
}

}  // namespace

CInputFile::CInputFile(CInputFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_standardInput(other.m_standardInput) {}

CInputFile& CInputFile::operator=(CInputFile&& other) noexcept {
  if (this != &other) {
    // Closes the descriptor this object held before it takes the other's.
    Close();
    m_fd = std::exchange(other.m_fd, -1);
    m_standardInput = other.m_standardInput;
  }
  return *this;
}

CInputFile::~CInputFile() { Close(); }

void CInputFile::Close() {
  // Standard input is only forgotten, never closed, so later code can still use it.
  if (m_fd >= 0 && !m_standardInput) CloseDescriptor(m_fd);
  m_fd = -1;
}

long CInputFile::Read(char* buffer, std::size_t size) {
#ifdef _WIN32
  // _read takes an unsigned count, so one call asks for at most 1 GiB; a caller's loop asks again
  // for the rest.
  const unsigned chunk = size > (1u << 30) ? (1u << 30) : static_cast<unsigned>(size);
  return _read(m_fd, buffer, chunk);
#else
  ssize_t got;
  do {
    got = read(m_fd, buffer, size);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
#endif
}

std::FILE* CInputFile::ReleaseToStream() {
  if (m_fd < 0) return nullptr;
  if (m_standardInput) {
    // Standard input comes back as stdin itself, and this object drops the descriptor without
    // closing it.
    m_fd = -1;
    return stdin;
  }
#ifdef _WIN32
  std::FILE* stream = _fdopen(m_fd, "rb");
#else
  std::FILE* stream = fdopen(m_fd, "rb");
#endif
  // Only on success does the stream take the descriptor; on failure this object still owns it and
  // will close it.
  if (stream != nullptr) m_fd = -1;
  return stream;
}

bool OpenInputFile(const std::string& path, InputKind kind, bool followLinks, CInputFile* file,
                   std::string* cause) {
  *file = CInputFile();
  int fd;
  if (path == "-") {
    // The caller's choice, whatever it is: it is never opened here, nor made non-blocking
    // (the flag would belong to the shell's terminal or pipe as well).
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
    fd = _fileno(stdin);
#else
    fd = STDIN_FILENO;
#endif
    file->m_fd = fd;
    file->m_standardInput = true;
    return true;
  }
#ifdef _WIN32
  (void)followLinks;
  // _O_NOINHERIT keeps the descriptor out of child processes.
  fd = _open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  // Non-blocking: opening a FIFO with no writer, or a device, must not wait. The flags are
  // the policy's, which the confined reader's filter mirrors.
  int flags = kInputOpenFlags;
  if (!followLinks) flags |= kFolderEntryOpenFlag;
  do {
    fd = open(path.c_str(), flags);
  } while (fd < 0 && errno == EINTR);
#endif
  if (fd < 0) {
    // errno is saved at once, before the folder check's stat can change it.
    const int error = errno;
    // Windows refuses to open a folder as "permission denied": say what it is.
#ifdef _WIN32
    StatBuffer info;
    const bool folder = _stat64(path.c_str(), &info) == 0 && IsFolderMode(info);
#else
    const bool folder = false;
#endif
    *cause = folder ? "a folder, not a file" : DescribeOpenError(error, followLinks);
    return false;
  }
  StatBuffer info;
  if (StatOf(fd, &info) != 0) {
    *cause = std::strerror(errno);
    // Closed here, since the descriptor was never handed to file.
    CloseDescriptor(fd);
    return false;
  }
  // Pipes pass only for key files and lists; a sealed file must be a regular file.
  const bool pipeAllowed = kind == InputKind::kKeyOrList && IsPipe(info);
  if (!IsRegular(info) && !pipeAllowed) {
    *cause = DescribeKind(info);
    CloseDescriptor(fd);
    return false;
  }
#ifndef _WIN32
  // A pipe the caller set up is read as it comes; a regular file never blocks anyway.
  if (pipeAllowed) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
#endif
  file->m_fd = fd;
  return true;
}

OpenStatus ReadBounded(CInputFile& file, std::size_t limit, std::string* content,
                       std::string* cause) {
  content->clear();
  // One byte past the limit tells an input at the limit from a longer one.
  const std::unique_ptr<char[]> buffer(new char[limit + 1]);
  std::size_t length = 0;
  // Reads until the input ends or limit + 1 bytes are in. E.g. with limit 4 and a 5-byte input,
  // length reaches 5 and the result is kTooLarge.
  while (length <= limit) {
    // Each read asks only for the room left, so the buffer is never overrun even when reads return
    // less than asked.
    const long got = file.Read(buffer.get() + length, limit + 1 - length);
    if (got < 0) {
      *cause = errno == EISDIR ? "a folder, not a file" : std::strerror(errno);
      return OpenStatus::kFileUnreadable;
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  // content stays cleared when the input is too large.
  if (length > limit) return OpenStatus::kTooLarge;
  content->assign(buffer.get(), length);
  return OpenStatus::kOpened;
}
