/*
 * Turns the front-end's command line into a CliCommand, writes the usage text, and maps a
 * generation outcome to the process exit code. ParseCommandLine picks help, show, adapters, a path
 * or a fault. Faults come from Wrong. The exit codes in ExitCodeOf must stay in step with the
 * table in UsageText.
 */
#include "tools/cli/front_end.h"

namespace {

// Matches exactly and case-sensitively: "--HELP" starts with '-' and becomes an unknown option,
// while "/H" becomes a path.
bool IsHelp(const std::wstring& argument) {
  for (const wchar_t* spelling : {L"--help", L"-h", L"-?", L"/h", L"/?"}) {
    if (argument == spelling) return true;
  }
  return false;
}

// Carries the fault text for the caller to show; the rest of the command keeps its defaults.
CliCommand Wrong(const std::wstring& fault) {
  CliCommand command;
  command.action = CliAction::kWrong;
  command.fault = fault;
  return command;
}

}  // namespace

// The default path is spliced in from kDefaultActivationPath, so the help never repeats it by
// hand.
std::wstring UsageText() {
  const wchar_t* const head =
      L"Usage: QuorvinCli.exe [PATH]\r\n"
      L"       QuorvinCli.exe --show\r\n"
      L"       QuorvinCli.exe --adapters\r\n"
      L"       QuorvinCli.exe --help   (also -h, -?, /h, /?)\r\n"
      L"\r\n"
      L"Writes this machine's activation information file to PATH\r\n"
      L"(default ";
  const wchar_t* const rest =
      L"), creating its folders, and prints the\r\n"
      L"outcome message; on success a second line gives the full path of the file.\r\n"
      L"A relative PATH is taken from the current folder, \"/\" as \"\\\". When the\r\n"
      L"folder or the file cannot be made, one more line names the cause.\r\n"
      L"\r\n"
      L"--show      prints the document exactly as it would be sealed (to a file or\r\n"
      L"            pipe its bytes alone); nothing is sealed or written.\r\n"
      L"--adapters  lists the network adapters in the platform's order: type, address,\r\n"
      L"            the kind the choice gives each and why it was taken or passed over;\r\n"
      L"            then the first address and the device address.\r\n"
      L"\r\n"
      L"Exit codes:\r\n"
      L"  0   the file was written (--show, --adapters: both addresses are valid)\r\n"
      L"  2   the path is empty\r\n"
      L"  3   the path is longer than 1,023 bytes in the ANSI code page\r\n"
      L"  4   no valid network adapter address (invalid device)\r\n"
      L"  5   the document could not be sealed; nothing was written\r\n"
      L"  6   the folder could not be created\r\n"
      L"  7   the file could not be written; a previous file is left as it was\r\n"
      L"  64  wrong command line\r\n";
  return head + std::wstring(kDefaultActivationPath) + rest;
}

const wchar_t kAdaptersPointer[] =
    L"QuorvinCli.exe --adapters lists the adapters it saw and why none was usable.\r\n";

CliCommand ParseCommandLine(const std::vector<std::wstring>& arguments) {
  // Checked before anything else, so {"-h", "x"} is a fault, not help, and names "x".
  if (arguments.size() > 1) {
    return Wrong(L"one argument at most; \"" + arguments[1] + L"\" is a second one");
  }
  CliCommand command;
  // With no argument only the path is set; the action keeps CliCommand's default.
  if (arguments.empty()) {
    command.path = kDefaultActivationPath;
    return command;
  }
  const std::wstring& argument = arguments[0];
  if (IsHelp(argument)) {
    command.action = CliAction::kHelp;
  } else if (argument == L"--show") {
    command.action = CliAction::kShow;
  } else if (argument == L"--adapters") {
    command.action = CliAction::kAdapters;
  } else if (!argument.empty() && argument[0] == L'-') {
    return Wrong(L"unknown option \"" + argument + L"\"");
  } else {
    command.path = argument;
  }
  return command;
}

int ExitCodeOf(GenerationOutcome outcome) {
  switch (outcome) {
    case GenerationOutcome::kSuccess:
      return 0;
    case GenerationOutcome::kEmptyPath:
      return 2;
    case GenerationOutcome::kPathTooLong:
      return 3;
    // The usage text gives this case as 4.
    case GenerationOutcome::kInvalidDevice:
      return kExitInvalidDevice;
    case GenerationOutcome::kSealFailed:
      return 5;
    case GenerationOutcome::kDirectoryFailed:
      return 6;
    case GenerationOutcome::kWriteFailed:
      return 7;
  }
  // Reached only for a value outside the listed enumerators; 1 is not in the usage table.
  return 1;
}
