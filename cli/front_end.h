// The console front-end's portable decisions: what a command line asks for, the exit code
// of each outcome, and the texts it prints besides the outcome messages, in English or Chinese.
#pragma once

#include <string>
#include <vector>

#include "activation/outcome.h"
#include "activation/pipeline.h"
#include "messages/cli_language.h"

constexpr int kExitBadArguments = 64;
constexpr int kExitInvalidDevice = 4;
// --show, --adapters or --version could not write all of their output (a closed pipe, a
// full disk): what a script read of it is incomplete.
constexpr int kExitOutputFailed = 8;

enum class CliAction { kGenerate, kShow, kAdapters, kHelp, kVersion, kProvision, kWrong };

struct CliCommand {
  CliAction action = CliAction::kGenerate;
  std::wstring path;   // kGenerate: the path as given, or kDefaultActivationPath; kProvision:
                       // the folder as given
  std::wstring fault;  // kWrong: one line saying what was wrong, in the language asked for
  // kGenerate given as "--sealed-address [PATH]": after success one more line on stdout,
  // kSealedAddressLine and the device address the file holds, so that a script names and
  // records the file by the address of the very read that was sealed.
  bool sealedAddress = false;
};

constexpr wchar_t kSealedAddressLine[] = L"sealed device address: ";

// Reads the arguments after the program's name. An argument that starts with "-" is an
// option (a file of such a name is reached as ".\-name"); "/?" and "/h" are help, any
// other "/" begins a path. "--sealed-address" may take a PATH after it, "--provision" takes
// one FOLDER (cli/provision.h).
CliCommand ParseCommandLine(const std::vector<std::wstring>& arguments, CliLanguage language);

// 0 for success, 2 to 7 for the other outcomes in the order of GenerationOutcome.
int ExitCodeOf(GenerationOutcome outcome);

// The help text; lines end in "\r\n". Its exit codes are listed alike in both languages: a
// header line, then "  N   text" lines, the text from the seventh column.
std::wstring UsageText(CliLanguage language);
// The line printed after the invalid-device message, without its line end.
std::wstring AdaptersPointer(CliLanguage language);
// The answer to --version: "QuorvinCli.exe <version>" and "\r\n", the version being the
// one the version resource carries.
extern const wchar_t kVersionLine[];
