/*
 * Reads whole files for tests and wraps the reader's opening in single-call forms. ReadWholeFile
 * goes through OpenForReading and CloseAfterReading, so "-" means standard input, set to binary on
 * Windows and never closed. Every read failure goes through Fails, which fills the optional cause
 * from DescribeReadFault and returns false. The PEM overload of OpenSealedText loads the key, then
 * either opens with it or opens with no opener at all, so that the text's own faults are reported
 * before the key's. OpenSealedFile chains both reads into it.
 */
#include "tests/support/opener_support.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "reader/document/strict_json.h"

namespace {

// Why path could not be opened or read, from errno and what the path is.
std::string DescribeReadFault(const std::string& path, int error) {
  struct stat info;
  // The folder check comes before errno, so a folder is named as such whatever errno the open or
  // read left; "-" is skipped because it names standard input, not a path.
  if (path != "-" && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return "a folder, not a file";
  }
  if (error == ENOENT) return "no such file";
  if (error == EACCES || error == EPERM) return "not readable (permission denied)";
  if (error == EISDIR) return "a folder, not a file";
  return std::strerror(error);
}

// Opens path for reading as bytes; "-" is standard input (not closed afterwards).
std::FILE* OpenForReading(const std::string& path) {
  if (path != "-") return std::fopen(path.c_str(), "rb");
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  return stdin;
}

void CloseAfterReading(std::FILE* file) {
  if (file != stdin) std::fclose(file);
}

bool Fails(std::string* cause, const std::string& path, int error) {
  if (cause != nullptr) *cause = DescribeReadFault(path, error);
  return false;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string* content, std::string* cause) {
  // Cleared so that an errno left by earlier calls is not reported as this file's cause.
  errno = 0;
  std::FILE* file = OpenForReading(path);
  if (file == nullptr) return Fails(cause, path, errno);
  content->clear();
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content->append(buffer, got);
  // Taken before CloseAfterReading, because fclose may overwrite errno.
  const int error = errno;
  const bool ok = std::ferror(file) == 0;
  CloseAfterReading(file);
  return ok || Fails(cause, path, error);
}

OpenStatus OpenSealedText(const std::string& sealedText, CBlockOpener& opener,
                          OpenedDocument* opened) {
  return OpenSealedText(sealedText, std::vector<CBlockOpener*>{&opener}, opened);
}

OpenStatus OpenSealedText(const std::string& sealedText, const std::string& privateKeyPem,
                          OpenedDocument* opened) {
  std::unique_ptr<CPrivateKey> key;
  std::string keyFault;
  OpenStatus loaded = LoadPrivateKey(privateKeyPem, &key, &keyFault);
  const std::unique_ptr<CBlockOpener> opener =
      loaded == OpenStatus::kOpened ? key->NewBlockOpener() : nullptr;
  if (opener != nullptr) return OpenSealedText(sealedText, *opener, opened);
  // With no key at all only the text's own faults remain; they come first.
  const OpenStatus text = OpenSealedText(sealedText, std::vector<CBlockOpener*>{}, opened);
  // With no opener, a text that is sound up to the key step gives kWrongKey; any other status is a
  // fault of the text itself and wins over the key's.
  if (text != OpenStatus::kWrongKey) return text;
  opened->fault = keyFault;
  // A key that loaded but gave no opener becomes kKeyUnreadable; otherwise the load's own status
  // is returned.
  return loaded == OpenStatus::kOpened ? OpenStatus::kKeyUnreadable : loaded;
}

OpenStatus OpenSealedFile(const std::string& sealedPath, const std::string& keyPath,
                          OpenedDocument* opened) {
  std::string sealedText;
  // The sealed file is read first, so a key file is only read once there is a text to open.
  const OpenStatus read = ReadSealedFile(sealedPath, &sealedText, &opened->fault);
  if (read != OpenStatus::kOpened) return read;
  std::string pem;
  if (!ReadKeyFile(keyPath, &pem, &opened->fault)) return OpenStatus::kKeyUnreadable;
  return OpenSealedText(sealedText, pem, opened);
}

bool ParseJsonObject(const char* begin, const char* end, Json::Value* object) {
  Json::Value value;
  // A valid value that is not an object is refused too, and *object is then left unchanged.
  if (!ParseStrictJson(begin, end, &value) || !value.isObject()) return false;
  *object = std::move(value);
  return true;
}
