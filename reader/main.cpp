// quorvin-open: prints, checks or compares the documents sealed in activation information
// files, for the holder of the sealing key's private half (tests and the activation service).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <sched.h>
#include <unistd.h>
#endif

#include "reader/command_line.h"
#include "reader/confinement/read_policy.h"
#include "reader/confinement/sandbox.h"
#include "reader/document/document_check.h"
#include "reader/document/document_compare.h"
#include "reader/document/identity_notes.h"
#include "reader/inputs/input_file.h"
#ifndef _WIN32
#include "reader/keys/key_process.h"
#endif
#include "reader/many_files.h"
#include "reader/opener.h"
#include "reader/output/held_lines.h"
#include "reader/output/terminal_text.h"

namespace {

int Fail(OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s\n", DescribeOpenStatus(status));
  return static_cast<int>(status);
}

// Paths come from upload folders and lists too: they reach the terminal escaped.
int FailFor(const std::string& path, OpenStatus status, const std::string& cause) {
  std::fprintf(stderr, "quorvin-open: %s: %s\n", EscapeForTerminal(path, false).c_str(),
               EscapeForTerminal(DescribeOpenFault(status, cause), false).c_str());
  return static_cast<int>(status);
}

bool WriteText(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

bool FinishOutput() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

bool StdoutIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stdout)) != 0;
#else
  return isatty(fileno(stdout)) != 0;
#endif
}

// One --key: a PEM file's key, or a token's (its session; the key stays on the token).
OpenStatus LoadOneKey(const ReaderCommand& options, const std::string& path,
                      std::unique_ptr<CPrivateKey>* key, std::string* cause) {
  if (IsTokenKeyUri(path)) return LoadTokenPrivateKey(path, options.pkcs11Module, key, cause);
  std::string pem;
  if (!ReadKeyFile(path, &pem, cause)) return OpenStatus::kKeyUnreadable;
  const OpenStatus status = LoadPrivateKey(pem, key, cause);
  // The text goes as the parsed key does: with the process that holds it.
  std::fill(pem.begin(), pem.end(), '\0');
  return status;
}

// A key as messages name it: a token's URI with any PIN hidden.
std::string KeyForMessages(const std::string& path) {
  return IsTokenKeyUri(path) ? TokenKeyUriForMessages(path) : path;
}

// Every --key, loaded, with one opener each for a command that opens on one thread. On
// Linux they are loaded by the key holder (key_process.h), and keys are its stand-ins.
struct LoadedKeys {
#ifndef _WIN32
  std::unique_ptr<CKeyHolder> holder;
  std::string holderConfinement;  // for --verbose: what holds in the key holder
#endif
  std::vector<std::unique_ptr<CPrivateKey>> owned;
  std::vector<const CPrivateKey*> keys;
  std::vector<std::unique_ptr<CBlockOpener>> ownedOpeners;
  std::vector<CBlockOpener*> openers;
};

int RefuseConfinement(const std::string& fault) {
  std::fprintf(stderr, "quorvin-open: %s: %s (\"--no-sandbox\" runs unconfined)\n",
               DescribeOpenStatus(OpenStatus::kNotConfined),
               EscapeForTerminal(fault, false).c_str());
  return static_cast<int>(OpenStatus::kNotConfined);
}

// 0, or the exit code after the line that names the key that cannot be used and why.
// channels: how many threads will open blocks (the workers of --json, else one).
int LoadKeys(const ReaderCommand& options, unsigned channels, bool withOpeners,
             LoadedKeys* loaded) {
#ifndef _WIN32
  KeyHolderReport report;
  loaded->holder = CKeyHolder::Start(
      options.keyPaths,
      [&](const std::string& path, std::unique_ptr<CPrivateKey>* key, std::string* cause) {
        return LoadOneKey(options, path, key, cause);
      },
      channels, options.sandbox, PlanForKeyHolder(options), &report);
  if (loaded->holder == nullptr) {
    if (report.outcome == SandboxOutcome::kRefused) {
      return RefuseConfinement("the key holder: " + report.confinement);
    }
    if (report.failedKey < options.keyPaths.size()) {
      return FailFor(KeyForMessages(options.keyPaths[report.failedKey]), report.status,
                     report.cause);
    }
    std::fprintf(stderr, "quorvin-open: %s\n",
                 EscapeForTerminal(DescribeOpenFault(report.status, report.cause), false).c_str());
    return static_cast<int>(report.status);
  }
  if (report.confinementAsked) loaded->holderConfinement = report.confinement;
  loaded->keys = loaded->holder->Keys();
#else
  (void)channels;
  for (const std::string& path : options.keyPaths) {
    std::unique_ptr<CPrivateKey> key;
    std::string cause;
    const OpenStatus status = LoadOneKey(options, path, &key, &cause);
    if (status != OpenStatus::kOpened) return FailFor(KeyForMessages(path), status, cause);
    loaded->keys.push_back(key.get());
    loaded->owned.push_back(std::move(key));
  }
#endif
  for (std::size_t k = 0; withOpeners && k < loaded->keys.size(); ++k) {
    loaded->ownedOpeners.push_back(loaded->keys[k]->NewBlockOpener());
    if (loaded->ownedOpeners.back() == nullptr) {
      return FailFor(KeyForMessages(options.keyPaths[k]), OpenStatus::kKeyUnreadable,
                     "no opener could be set up for it");
    }
    loaded->openers.push_back(loaded->ownedOpeners.back().get());
  }
  return 0;
}

// Opens each of paths as a sealed file, all before any is read; 0 or the exit code after the
// line naming the first that cannot be opened (one that is not a regular file among them).
int OpenInputs(const std::vector<std::string>& paths, std::vector<CInputFile>* files) {
  for (const std::string& path : paths) {
    std::string cause;
    files->emplace_back();
    if (!OpenInputFile(path, InputKind::kSealedFile, true, &files->back(), &cause)) {
      return FailFor(path, OpenStatus::kFileUnreadable, cause);
    }
  }
  return 0;
}

// Reads the opened sealed file and opens it with every key; its status, opened->fault
// saying what caused a failure.
OpenStatus ReadAndOpen(CInputFile& file, const LoadedKeys& keys, OpenedDocument* opened) {
  std::string text;
  OpenStatus status = ReadSealedInput(file, &text, &opened->fault);
  if (status == OpenStatus::kOpened) status = OpenSealedText(text, keys.openers, opened);
  return status;
}

// The same, 0 or the exit code after the line naming the file.
int OpenFile(const std::string& path, CInputFile& file, const LoadedKeys& keys,
             OpenedDocument* opened) {
  const OpenStatus status = ReadAndOpen(file, keys, opened);
  return status == OpenStatus::kOpened ? 0 : FailFor(path, status, opened->fault);
}

// Confines the parser (sandbox.h) before it parses any upload, with the policy's plan
// (read_policy.h): 0, or the exit code after the line saying why it cannot be.
int Confine(const ReaderCommand& options, const LoadedKeys& keys) {
  if (!options.sandbox) {
    if (options.verbose) std::fputs("quorvin-open: not confined (--no-sandbox)\n", stderr);
    return 0;
  }
  std::string fault;
  switch (ConfineReader(PlanForParser(options), &fault)) {
    case SandboxOutcome::kConfined:
    case SandboxOutcome::kSeccompOnly:
      if (options.verbose) {
        std::fprintf(stderr, "quorvin-open: confined: %s\n", DescribeConfinement().c_str());
#ifndef _WIN32
        std::fprintf(stderr, "quorvin-open: key holder confined: %s\n",
                     keys.holderConfinement.c_str());
#endif
      }
      return 0;
    case SandboxOutcome::kNotBuilt:
      if (options.verbose)
        std::fputs("quorvin-open: not confined: this build has no sandbox\n", stderr);
      return 0;
    case SandboxOutcome::kRefused:
      break;
  }
  (void)keys;
  return RefuseConfinement(fault);
}

// The processors this process may run on (its affinity), at least one.
unsigned UsableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  return std::max(1u, std::thread::hardware_concurrency());
}

// After the document, so that stdout holds its bytes alone; each line names the file as
// the error lines do.
void WriteIdentityNotes(const std::string& path, const OpenedDocument& opened) {
  for (const std::string& line : IdentityNoteLines(opened)) {
    std::fprintf(stderr, "quorvin-open: %s: %s\n", EscapeForTerminal(path, false).c_str(),
                 EscapeForTerminal(line, false).c_str());
  }
}

int RunJson(const ReaderCommand& options) {
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::min(UsableProcessors(), kMaxJobs);
  LoadedKeys keys;
  if (const int failed = LoadKeys(options, jobs, false, &keys)) return failed;
  std::FILE* list = nullptr;
  if (!options.filesFrom.empty()) {
    // A folder, a device or a list that cannot be opened is an error, never an empty list.
    CInputFile listFile;
    std::string cause;
    if (!OpenInputFile(options.filesFrom, InputKind::kKeyOrList, true, &listFile, &cause) ||
        (list = listFile.ReleaseToStream()) == nullptr) {
      if (cause.empty()) cause = std::strerror(errno);
      std::fprintf(stderr, "quorvin-open: %s: %s\n",
                   EscapeForTerminal(options.filesFrom, false).c_str(),
                   EscapeForTerminal(DescribeListFault(cause), false).c_str());
      return static_cast<int>(OpenStatus::kFileUnreadable);
    }
  }
  PrepareTemporaryFile();
  if (const int failed = Confine(options, keys)) return failed;
  CInputFiles inputs(options.files, list, options.filesFrom);
  std::string fault;
  const OpenStatus status = OpenManyFiles(
      inputs, keys.keys, options.check, jobs,
      [](const std::string& line) { return WriteText(line) && WriteText("\n"); }, &fault);
  if (list != nullptr && list != stdin) std::fclose(list);
  if (status != OpenStatus::kOpened && status != OpenStatus::kSomeNotOpened) {
    std::fprintf(stderr, "quorvin-open: %s\n",
                 EscapeForTerminal(DescribeOpenFault(status, fault), false).c_str());
    return static_cast<int>(status);
  }
  if (!FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return static_cast<int>(status);
}

int RunCompare(const ReaderCommand& options) {
  LoadedKeys keys;
  if (const int failed = LoadKeys(options, 1, true, &keys)) return failed;
  std::vector<CInputFile> files;
  if (const int failed = OpenInputs(options.files, &files)) return failed;
  if (const int failed = Confine(options, keys)) return failed;
  OpenedDocument documents[2];
  for (int i = 0; i < 2; ++i) {
    if (const int failed = OpenFile(options.files[i], files[i], keys, &documents[i])) {
      return failed;
    }
  }
  std::vector<MemberComparison> members;
  const ComparisonVerdict verdict = CompareDocuments(documents[0], documents[1], &members);
  std::vector<std::string> lines{options.json ? FormatComparisonJson(verdict, members)
                                              : FormatVerdictLine(verdict)};
  for (std::size_t i = 0; !options.json && i < members.size(); ++i) {
    lines.push_back(FormatComparison(members[i]));
  }
  for (const std::string& line : lines) {
    if (!WriteText(line) || !WriteText("\n")) return Fail(OpenStatus::kOutputFailed);
  }
  if (!FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return static_cast<int>(StatusOfVerdict(verdict.verdict));
}

int RunSingle(const ReaderCommand& options) {
  LoadedKeys keys;
  if (const int failed = LoadKeys(options, 1, true, &keys)) return failed;
  std::vector<CInputFile> files;
  if (const int failed = OpenInputs(options.files, &files)) return failed;
  if (const int failed = Confine(options, keys)) return failed;
  OpenedDocument opened;
  if (options.action == ReaderAction::kCheck) {
    // What the strict reading refuses is no document this program writes: one finding.
    const OpenStatus status = ReadAndOpen(files[0], keys, &opened);
    if (status == OpenStatus::kForeignJson) {
      std::fprintf(stderr, "quorvin-open: %s: %s\n",
                   EscapeForTerminal(options.files[0], false).c_str(),
                   EscapeForTerminal(ForeignJsonFinding(opened.fault), false).c_str());
      return static_cast<int>(OpenStatus::kCheckFailed);
    }
    if (status != OpenStatus::kOpened) return FailFor(options.files[0], status, opened.fault);
  } else if (const int failed = OpenFile(options.files[0], files[0], keys, &opened)) {
    return failed;
  }
  if (options.action == ReaderAction::kCheck) {
    std::vector<std::string> findings;
    if (CheckActivationDocument(opened, &findings)) return 0;
    for (const std::string& finding : findings) {
      std::fprintf(stderr, "quorvin-open: %s: %s\n",
                   EscapeForTerminal(options.files[0], false).c_str(),
                   EscapeForTerminal(finding, false).c_str());
    }
    return static_cast<int>(OpenStatus::kCheckFailed);
  }
  const bool deviceInfo = options.action == ReaderAction::kDeviceInfo;
  if (deviceInfo && !opened.hasDeviceInfo) return Fail(OpenStatus::kNoDeviceInfo);
  const std::string& text = deviceInfo ? opened.deviceInfo : opened.document;
  // Scripts get the bytes as sealed; a person's terminal gets no control byte from a file.
  const bool written =
      StdoutIsTerminal() ? WriteText(EscapeForTerminal(text, true)) : WriteText(text);
  if (!written || !FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  if (!deviceInfo) WriteIdentityNotes(options.files[0], opened);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: not dumpable, no core, the inherited descriptors noted.
  HardenProcessStart();
#ifdef _WIN32
  // The bytes as sealed, and the same lines as on Linux: no line-ending translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  const ReaderCommand command =
      ParseReaderCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case ReaderAction::kHelp:
      std::fputs(kReaderUsage, stdout);
      return FinishOutput() ? 0 : Fail(OpenStatus::kOutputFailed);
    case ReaderAction::kVersion:
      std::fputs(kReaderVersionLine, stdout);
      return FinishOutput() ? 0 : Fail(OpenStatus::kOutputFailed);
    case ReaderAction::kWrong:
      std::fprintf(stderr, "quorvin-open: %s\n", EscapeForTerminal(command.fault, false).c_str());
      std::fputs(kReaderUsage, stderr);
      return static_cast<int>(OpenStatus::kWrongCommandLine);
    default:
      break;
  }
  if (command.action == ReaderAction::kJson) return RunJson(command);
  if (command.action == ReaderAction::kCompare) return RunCompare(command);
  return RunSingle(command);
}
