#include "cli/front_end.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/provision.h"
#include "quorvin_version.h"
#include "tests/unit/cli/same_facts.h"

namespace {

struct CommandCase {
  std::vector<std::wstring> arguments;
  CliAction action;
  std::wstring path;
  std::wstring fault;
  bool sealedAddress = false;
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
      // The one option that takes a path; it is a generation like any other.
      {{L"--sealed-address"}, CliAction::kGenerate, kDefaultActivationPath, L"", true},
      {{L"--sealed-address", L"C:\\prov\\A.txt"},
       CliAction::kGenerate,
       L"C:\\prov\\A.txt",
       L"",
       true},
      {{L"--sealed-address", L""}, CliAction::kGenerate, L"", L"", true},
      {{L"--sealed-address", L"--show"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"--show\" is a second one"},
      {{L"--sealed-address", L"--sealed-address"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"--sealed-address\" is a second one"},
      {{L"--sealed-address", L"-x"}, CliAction::kWrong, L"", L"unknown option \"-x\""},
      {{L"--sealed-address", L"a.txt", L"b.txt"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"b.txt\" is a second one"},
      // A FOLDER, any text but an empty one: a drive's root and "-x" as well.
      {{L"--provision", L"S:\\"}, CliAction::kProvision, L"S:\\", L""},
      {{L"--provision", L"-x"}, CliAction::kProvision, L"-x", L""},
      {{L"--provision"}, CliAction::kWrong, L"", L"\"--provision\" needs a FOLDER"},
      {{L"--provision", L""}, CliAction::kWrong, L"", L"\"--provision\" needs a FOLDER"},
      {{L"--provision", L"S:\\", L"T:\\"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"T:\\\" is a second one"},
      // Only first: after a path it is a second argument, as any other.
      {{L"a.txt", L"--sealed-address"},
       CliAction::kWrong,
       L"",
       L"one argument at most; \"--sealed-address\" is a second one"},
  };
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const CliCommand command = ParseCommandLine(c.arguments, CliLanguage::kEnglish);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.path, c.path);
    EXPECT_EQ(command.fault, c.fault);
    EXPECT_EQ(command.sealedAddress, c.sealedAddress);
    // In Chinese the same decision, its fault naming the same argument.
    const CliCommand chinese = ParseCommandLine(c.arguments, CliLanguage::kChinese);
    EXPECT_EQ(chinese.action, c.action);
    EXPECT_EQ(chinese.path, c.path);
    if (c.fault.empty()) {
      EXPECT_EQ(chinese.fault, L"");
    } else {
      EXPECT_TRUE(SayTheSame(command.fault, chinese.fault));
    }
  }
}

// Chinese whatever the region or script (the primary language is the low ten bits), English
// for every other language.
TEST(LanguageOfUiLanguage, ChineseByItsPrimaryLanguage) {
  const struct {
    std::uint16_t uiLanguage;
    CliLanguage language;
  } cases[] = {
      {0x0804, CliLanguage::kChinese},  // China
      {0x0404, CliLanguage::kChinese},  // Taiwan
      {0x0C04, CliLanguage::kChinese},  // Hong Kong
      {0x1004, CliLanguage::kChinese},  // Singapore
      {0x1404, CliLanguage::kChinese},  // Macao
      {0x0004, CliLanguage::kChinese},  // Chinese (Simplified), no region
      {0x7C04, CliLanguage::kChinese},  // Chinese (Traditional), no region
      {0x0409, CliLanguage::kEnglish},  // English, United States
      {0x0809, CliLanguage::kEnglish},  // English, United Kingdom
      {0x0411, CliLanguage::kEnglish},  // Japanese
      {0x0412, CliLanguage::kEnglish},  // Korean
      {0x0444, CliLanguage::kEnglish},  // Tatar: 0x04 in its sublanguage bits only
      {0x0400, CliLanguage::kEnglish},  // neutral, the process default
      {0x0000, CliLanguage::kEnglish},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.uiLanguage));
    EXPECT_EQ(LanguageOfUiLanguage(c.uiLanguage), c.language);
  }
}

TEST(FilledIn, PutsEachPieceAtItsMarks) {
  const struct {
    const wchar_t* pattern;
    std::wstring text;
  } cases[] = {
      {L"%1 and %2", L"a and b"}, {L"%2, then %1, %2 again", L"b, then a, b again"},
      {L"no marks", L"no marks"}, {L"100% %3", L"100% %3"},  // no third piece: the mark stays
      {L"%0 %", L"%0 %"},         {L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.pattern)));
    EXPECT_EQ(FilledIn(c.pattern, {L"a", L"b"}), c.text);
  }
  // A piece's own marks are its text, not marks.
  EXPECT_EQ(FilledIn(L"[%1]", {L"%1%2"}), L"[%1%2]");
}

// The exit codes that the usage lists in lines "  N   text" (the text from the seventh
// column), in the order listed; every line must end in CR LF.
std::vector<int> ListedExitCodes(const std::wstring& usage) {
  std::vector<int> codes;
  std::wstring line;
  std::wistringstream lines(usage);
  while (std::getline(lines, line, L'\n')) {
    EXPECT_TRUE(!line.empty() && line.back() == L'\r') << testing::PrintToString(line);
    if (line.size() < 7 || line.compare(0, 2, L"  ") != 0 || !std::iswdigit(line[2])) continue;
    std::size_t end = 2;
    while (std::iswdigit(line[end])) ++end;
    EXPECT_EQ(line.find_first_not_of(L' ', end), 6u) << testing::PrintToString(line);
    codes.push_back(std::stoi(line.substr(2, end - 2)));
  }
  return codes;
}

// Both languages list every exit code the front-end gives, in the same order, with the
// default path and every option.
TEST(UsageText, BothLanguagesListTheSame) {
  std::set<int> given = {kExitBadArguments, kExitOutputFailed, kExitKeptOtherFile};
  for (const GenerationOutcome outcome :
       {GenerationOutcome::kSuccess, GenerationOutcome::kEmptyPath, GenerationOutcome::kPathTooLong,
        GenerationOutcome::kInvalidDevice, GenerationOutcome::kSealFailed,
        GenerationOutcome::kDirectoryFailed, GenerationOutcome::kWriteFailed}) {
    given.insert(ExitCodeOf(outcome));
  }
  const std::vector<int> english = ListedExitCodes(UsageText(CliLanguage::kEnglish));
  EXPECT_EQ(std::set<int>(english.begin(), english.end()), given);
  EXPECT_EQ(english.size(), given.size());
  EXPECT_EQ(ListedExitCodes(UsageText(CliLanguage::kChinese)), english);
  for (const CliLanguage language : {CliLanguage::kEnglish, CliLanguage::kChinese}) {
    const std::wstring usage = UsageText(language);
    for (const wchar_t* named : {kDefaultActivationPath, L"--show", L"--adapters", L"--version",
                                 L"--help", L"/?", L"--provision"}) {
      EXPECT_NE(usage.find(named), std::wstring::npos) << testing::PrintToString(named);
    }
    EXPECT_EQ(usage.find(L'%'), std::wstring::npos) << "a mark left unfilled";
  }
  EXPECT_NE(UsageText(CliLanguage::kEnglish), UsageText(CliLanguage::kChinese));
}

TEST(AdaptersPointer, NamesTheCommandInBothLanguages) {
  const std::wstring english = AdaptersPointer(CliLanguage::kEnglish);
  const std::wstring chinese = AdaptersPointer(CliLanguage::kChinese);
  EXPECT_TRUE(SayTheSame(english, chinese));
  for (const std::wstring& line : {english, chinese}) {
    EXPECT_NE(line.find(L"QuorvinCli.exe --adapters"), std::wstring::npos);
    EXPECT_EQ(line.find_first_of(L"\r\n"), std::wstring::npos) << "a line without its end";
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
