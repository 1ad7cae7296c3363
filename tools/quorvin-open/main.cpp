// quorvin-open: prints, checks or compares the documents sealed in activation information
// files, for the holder of the sealing key's private half (tests and the activation service).
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/quorvin-open/command_line.h"
#include "tools/quorvin-open/document_check.h"
#include "tools/quorvin-open/document_compare.h"
#include "tools/quorvin-open/identity_notes.h"
#include "tools/quorvin-open/many_files.h"
#include "tools/quorvin-open/opener.h"

namespace {

// The exit code is the status's own value, so each failure kind reaches scripts as its number.
int Fail(OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s\n", DescribeOpenStatus(status));
  return static_cast<int>(status);
}

int FailFor(const char* path, OpenStatus status) {
  std::fprintf(stderr, "quorvin-open: %s: %s\n", path, DescribeOpenStatus(status));
  return static_cast<int>(status);
}

// True when every byte reached the stream; errors at the flush are caught by FinishOutput.
bool WriteText(const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
}

bool FinishOutput() { return std::fflush(stdout) == 0 && std::ferror(stdout) == 0; }

// A key file that cannot be read gives kKeyUnreadable; a file that reads but will not load gives
// whatever LoadPrivateKey returns.
OpenStatus LoadKey(const std::string& keyPath, std::unique_ptr<CPrivateKey>* key) {
  std::string pem;
  if (!ReadWholeFile(keyPath, &pem)) return OpenStatus::kKeyUnreadable;
  return LoadPrivateKey(pem, key);
}

// After the document, so that stdout holds its bytes alone.
void WriteIdentityNotes(const OpenedDocument& opened) {
  for (const std::string& line : IdentityNoteLines(opened)) {
    std::fprintf(stderr, "quorvin-open: %s\n", line.c_str());
  }
}

int RunJson(const ReaderCommand& options) {
  std::unique_ptr<CPrivateKey> key;
  const OpenStatus loaded = LoadKey(options.keyPath, &key);
  if (loaded != OpenStatus::kOpened) return Fail(loaded);
  // A jobs value of 0 means one per hardware thread; if hardware_concurrency itself gives 0,
  // OpenManyFiles raises it to 1.
  const unsigned jobs = options.jobs != 0 ? options.jobs : std::thread::hardware_concurrency();
  const OpenStatus status =
      OpenManyFiles(options.files, *key, options.check, jobs,
                    [](const std::string& line) { return WriteText(line) && WriteText("\n"); });
  // kSomeNotOpened is a normal finish: every line was written, and the status becomes the exit
  // code.
  if (status != OpenStatus::kOpened && status != OpenStatus::kSomeNotOpened) return Fail(status);
  if (!FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  return static_cast<int>(status);
}

int RunCompare(const ReaderCommand& options) {
  OpenedDocument documents[2];
  for (int i = 0; i < 2; ++i) {
    // Both files must open; the first one that fails is named with its path and ends the run.
    const OpenStatus status = OpenSealedFile(options.files[i], options.keyPath, &documents[i]);
    if (status != OpenStatus::kOpened) return FailFor(options.files[i].c_str(), status);
  }
  std::vector<MemberComparison> members;
  const ComparisonVerdict verdict = CompareDocuments(documents[0], documents[1], &members);
  // With json set, the whole comparison is one line; otherwise there is a verdict line followed by
  // one line per member.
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
  OpenedDocument opened;
  const OpenStatus status = OpenSealedFile(options.files[0], options.keyPath, &opened);
  if (status != OpenStatus::kOpened) return Fail(status);
  if (options.action == ReaderAction::kCheck) {
    std::vector<std::string> findings;
    // Findings go to stderr only, so stdout stays empty for a check.
    if (CheckActivationDocument(opened, &findings)) return 0;
    for (const std::string& finding : findings) {
      std::fprintf(stderr, "quorvin-open: %s\n", finding.c_str());
    }
    return static_cast<int>(OpenStatus::kCheckFailed);
  }
  const bool deviceInfo = options.action == ReaderAction::kDeviceInfo;
  if (deviceInfo && !opened.hasDeviceInfo) return Fail(OpenStatus::kNoDeviceInfo);
  const std::string& text = deviceInfo ? opened.deviceInfo : opened.document;
  // The text is written as it is, without an added line end.
  if (!WriteText(text) || !FinishOutput()) return Fail(OpenStatus::kOutputFailed);
  if (!deviceInfo) WriteIdentityNotes(opened);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const ReaderCommand command =
      ParseReaderCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case ReaderAction::kHelp:
      std::fputs(kReaderUsage, stdout);
      // Help succeeds only if the usage text actually reached stdout.
      return FinishOutput() ? 0 : Fail(OpenStatus::kOutputFailed);
    case ReaderAction::kWrong:
      std::fprintf(stderr, "quorvin-open: %s\n", command.fault.c_str());
      std::fputs(kReaderUsage, stderr);
      return static_cast<int>(OpenStatus::kWrongCommandLine);
    default:
      break;
  }
#ifdef _WIN32
  // The bytes as sealed: no line-ending translation.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  // Help and wrong command lines have returned above, so only the reading actions remain.
  if (command.action == ReaderAction::kJson) return RunJson(command);
  if (command.action == ReaderAction::kCompare) return RunCompare(command);
  return RunSingle(command);
}
