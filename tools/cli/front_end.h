// The console front-end's portable decisions: what a command line asks for, the exit code
// of each outcome, and the fixed texts it prints besides the outcome messages.
#pragma once

#include <string>
#include <vector>

#include "activation/outcome.h"
#include "activation/pipeline.h"

constexpr int kExitBadArguments = 64;
constexpr int kExitInvalidDevice = 4;

enum class CliAction { kGenerate, kShow, kAdapters, kHelp, kVersion, kWrong };

struct CliCommand {
  CliAction action = CliAction::kGenerate;
  std::wstring path;   // kGenerate: the path as given, or kDefaultActivationPath
  std::wstring fault;  // kWrong: one line saying what was wrong
};

// Reads the arguments after the program's name. An argument that starts with "-" is an
// option (a file of such a name is reached as ".\-name"); "/?" and "/h" are help, any
// other "/" begins a path.
CliCommand ParseCommandLine(const std::vector<std::wstring>& arguments);

// 0 for success, 2 to 7 for the other outcomes in the order of GenerationOutcome.
int ExitCodeOf(GenerationOutcome outcome);

// The help text; lines end in "\r\n".
std::wstring UsageText();
// Printed after the invalid-device message.
extern const wchar_t kAdaptersPointer[];
// The answer to --version: "QuorvinCli.exe <version>" and "\r\n", the version being the
// one the version resource carries.
extern const wchar_t kVersionLine[];
