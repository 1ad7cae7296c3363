#include "tools/cli/front_end.h"

#include "quorvin_version.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct CommandCase {
  std::vector<std::wstring> arguments;
  CliAction action;
  std::wstring path;
  std::wstring fault;
};

TEST(ParseCommandLine, ActionsPathsAndFaults) {
  const std::vector<CommandCase> cases = {
      {{}, CliAction::kGenerate, kDefaultActivationPath, L""},
      {{L"act.txt"}, CliAction::kGenerate, L"act.txt", L""},
      {{L"C:/Vandrel/x.txt"}, CliAction::kGenerate, L"C:/Vandrel/x.txt", L""},
      // A root-relative path written with "/" is a path, not an option.
      {{L"/Vandrel/x.txt"}, CliAction::kGenerate, L"/Vandrel/x.txt", L""},
      {{L".\\-name.txt"}, CliAction::kGenerate, L".\\-name.txt", L""},
      {{L""}, CliAction::kGenerate, L"", L""},
      {{L"--help"}, CliAction::kHelp, L"", L""},
      {{L"-h"}, CliAction::kHelp, L"", L""},
      {{L"-?"}, CliAction::kHelp, L"", L""},
      {{L"/h"}, CliAction::kHelp, L"", L""},
      {{L"/?"}, CliAction::kHelp, L"", L""},
      {{L"--show"}, CliAction::kShow, L"", L""},
      {{L"--adapters"}, CliAction::kAdapters, L"", L""},
      {{L"--version"}, CliAction::kVersion, L"", L""},
      {{L"-v"}, CliAction::kWrong, L"", L"unknown option \"-v\""},
      {{L"--bogus"}, CliAction::kWrong, L"", L"unknown option \"--bogus\""},
      {{L"-x"}, CliAction::kWrong, L"", L"unknown option \"-x\""},
      {{L"-"}, CliAction::kWrong, L"", L"unknown option \"-\""},
      {{L"--SHOW"}, CliAction::kWrong, L"", L"unknown option \"--SHOW\""},
      {{L"a.txt", L"b.txt"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"b.txt\" is a second one"},
      {{L"--show", L"a.txt"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"a.txt\" is a second one"},
      {{L"--help", L"--help"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"--help\" is a second one"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CliCommand command = ParseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.path, c.path);
    EXPECT_EQ(command.fault, c.fault);
  }
}

// One line a script can cut at its space: the program's name, then the version the
// resources carry, as four numbers.
TEST(VersionLine, IsTheNameAndTheFourPartVersion) {
  const std::wstring line = kVersionLine;
  const std::wstring version = L"" QUORVIN_VERSION_TEXT;
  EXPECT_EQ(line, L"QuorvinCli.exe " + version + L"\r\n");
  int dots = 0;
  for (wchar_t c : version) {
    if (c == L'.') {
      ++dots;
    } else {
      EXPECT_TRUE(c >= L'0' && c <= L'9') << "version " << testing::PrintToString(version);
    }
  }
  EXPECT_EQ(dots, 3);
}

}  // namespace
