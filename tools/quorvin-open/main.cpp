// quorvin-open: prints, checks or compares the documents sealed in activation information
// files, for the holder of the sealing key's private half (tests and the activation service).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/quorvin-open/document_check.h"
#include "tools/quorvin-open/document_compare.h"
#include "tools/quorvin-open/many_files.h"
#include "tools/quorvin-open/opener.h"

namespace {

const char kHelp[] =
    "usage: quorvin-open --key PRIVATE.pem [--device-info | --check] FILE\n"
    "       quorvin-open --key PRIVATE.pem --compare OLD NEW\n"
    "       quorvin-open --key PRIVATE.pem --json [--check] [--jobs N] FILE...\n"
    "\n"
    "Opens the activation information FILE (Base64 of raw RSA-1024 blocks; line endings at\n"
    "its end are ignored) with the PEM private key and prints the sealed JSON document\n"
    "exactly as sealed, or with --device-info the text of its \"deviceInfo\" member.\n"
    "--check prints nothing and verifies that the document is one this program writes\n"
    "(members, addresses, fingerprints, exact layout); each finding is a line on stderr.\n"
    "--compare prints one line per member of two files: NAME same|changed OLD NEW.\n"
    "--json prints one JSON object per FILE and line, in the order given, opening them on\n"
    "every core (or N threads); with --check each opened document is checked too.\n"
    "\n"
    "exit codes: 0 opened, 1 usage, 2 file unreadable, 3 empty file, 4 not Base64,\n"
    "            5 not whole 128-byte blocks, 6 key unreadable, 7 key not RSA-1024,\n"
    "            8 wrong key (not a JSON object), 9 no \"deviceInfo\" string,\n"
    "            10 output not written, 11 check failed, 12 another device (--compare),\n"
    "            13 file over 16,384 bytes, 14 not every file opened (--json)\n";

int Fail(OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s\n", DescribeOpenStatus(status));
  return static_cast<int>(status);
}

int FailFor(const char* path, OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s: %s\n", path, DescribeOpenStatus(status));
  return static_cast<int>(status);
}

bool WriteText(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

bool FinishOutput() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

struct Options {
  const char* keyPath = nullptr;
  bool deviceInfo = false;
  bool check = false;
  bool compare = false;
  bool json = false;
  unsigned jobs = 0;  // 0: one per core
  std::vector<const char*> files;
};

// False for a command line that names no usable combination.
bool ParseOptions(int argc, char** argv, Options* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--key") == 0 && i + 1 < argc) {
      options->keyPath = argv[++i];
    } else if (std::strcmp(arg, "--device-info") == 0) {
      options->deviceInfo = true;
    } else if (std::strcmp(arg, "--check") == 0) {
      options->check = true;
    } else if (std::strcmp(arg, "--compare") == 0) {
      options->compare = true;
    } else if (std::strcmp(arg, "--json") == 0) {
      options->json = true;
    } else if (std::strcmp(arg, "--jobs") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long jobs = std::strtoul(argv[++i], &end, 10);
      if (*end != '\0' || jobs == 0 || jobs > 256) return false;
      options->jobs = static_cast<unsigned>(jobs);
    } else if (arg[0] != '-') {
      options->files.push_back(arg);
    } else {
      return false;
    }
  }
  if (options->keyPath == nullptr) return false;
  if (options->json) {
    return !options->deviceInfo && !options->compare && !options->files.empty();
  }
  if (options->jobs != 0) return false;
  if (options->compare) {
    return !options->deviceInfo && !options->check && options->files.size() == 2;
  }
  return !(options->deviceInfo && options->check) && options->files.size() == 1;
}

OpenStatus LoadKey(const char* keyPath, std::unique_ptr<CPrivateKey>* key) {
  std::string pem;
  if (!ReadWholeFile(keyPath, &pem)) return OpenStatus::kKeyUnreadable;
  return LoadPrivateKey(pem, key);
}

int RunJson(const Options& options) {
  std::unique_ptr<CPrivateKey> key;
  const OpenStatus loaded = LoadKey(options.keyPath, &key);
  if (loaded != OpenStatus::kOpened) return Fail(loaded);
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  const std::vector<std::string> paths(options.files.begin(), options.files.end());
  const OpenStatus status =
      OpenManyFiles(paths, *key, options.check, jobs,
                    [](const std::string& line) { return WriteText(line) && WriteText("\n"); });
  if (status != OpenStatus::kOpened && status != OpenStatus::kSomeNotOpened) return Fail(status);
  if (!FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return static_cast<int>(status);
}

int RunCompare(const Options& options) {
  OpenedDocument documents[2];
  for (int i = 0; i < 2; ++i) {
    const OpenStatus status = OpenSealedFile(options.files[i], options.keyPath, &documents[i]);
    if (status != OpenStatus::kOpened) return FailFor(options.files[i], status);
  }
  std::vector<MemberComparison> members;
  const bool sameDevice = CompareDocuments(documents[0], documents[1], &members);
  for (const MemberComparison& member : members) {
    if (!WriteText(FormatComparison(member)) || !WriteText("\n")) {
      return Fail(OpenStatus::kOutputFailed);
    }
  }
  if (!FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return static_cast<int>(sameDevice ? OpenStatus::kOpened : OpenStatus::kDevicesDiffer);
}

int RunSingle(const Options& options) {
  OpenedDocument opened;
  const OpenStatus status = OpenSealedFile(options.files[0], options.keyPath, &opened);
  if (status != OpenStatus::kOpened) return Fail(status);
  if (options.check) {
    std::vector<std::string> findings;
    if (CheckActivationDocument(opened, &findings)) return 0;
    for (const std::string& finding : findings) {
      std::fprintf(stderr, "quorvin-open: %s\n", finding.c_str());
    }
    return static_cast<int>(OpenStatus::kCheckFailed);
  }
  if (options.deviceInfo && !opened.hasDeviceInfo) return Fail(OpenStatus::kNoDeviceInfo);
  const std::string& text = options.deviceInfo ? opened.deviceInfo : opened.document;
  if (!WriteText(text) || !FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  Options options;
  if (!ParseOptions(argc, argv, &options)) return Fail(OpenStatus::kUsage);
#ifdef _WIN32
  // The bytes as sealed: no line-ending translation.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (options.json) return RunJson(options);
  if (options.compare) return RunCompare(options);
  return RunSingle(options);
}
