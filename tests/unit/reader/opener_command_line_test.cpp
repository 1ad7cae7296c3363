/*
 * Table-driven checks of ParseReaderCommandLine. Each row gives the arguments and the action,
 * files and one-line fault expected. The loop compares every other parsed field only for rows that
 * parse to a real command. The rows with "--bogus" show that help beats version, and that both
 * beat any other fault, wherever the spelling stands. A second test feeds bad "--jobs" values. A
 * third checks that "--no-sandbox" and "--verbose" are taken alongside the open, compare and JSON
 * commands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/command_line.h"

namespace {

// One row of the table. The trailing fields have defaults, so most rows give only the first four
// members. Aggregate initialisation is positional, so a row that sets json must also spell out
// check, jobs and filesFrom before it.
struct CommandCase {
  std::vector<std::string> arguments;
  ReaderAction action;
  std::vector<std::string> files;
  std::string fault;
  bool check = false;
  // 0 is the expected value when the row gives no "--jobs".
  unsigned jobs = 0;
  std::string filesFrom = std::string();  // "" when the case gives none
  // Only the "--compare" rows that also give "--json" expect true; rows whose action is kJson
  // leave it false.
  bool json = false;
};

// The rows run in groups: plain commands, then paths that look like options or standard input,
// then help and version spellings, then one row for each fault.
TEST(ReaderCommandLine, ActionsFilesAndFaults) {
  using A = ReaderAction;
  const std::vector<CommandCase> cases = {
      {{"--key", "k.pem", "f"}, A::kOpen, {"f"}, ""},
      {{"f", "--key", "k.pem"}, A::kOpen, {"f"}, ""},
      {{"--key", "k.pem", "--device-info", "f"}, A::kDeviceInfo, {"f"}, ""},
      {{"--check", "--key", "k.pem", "f"}, A::kCheck, {"f"}, ""},
      {{"--key", "k.pem", "--compare", "old", "new"}, A::kCompare, {"old", "new"}, ""},
      {{"--key", "k.pem", "--compare", "--json", "old", "new"},
       A::kCompare,
       {"old", "new"},
       "",
       false,
       0,
       "",
       true},
      {{"--json", "--key", "k.pem", "old", "--compare", "new"},
       A::kCompare,
       {"old", "new"},
       "",
       false,
       0,
       "",
       true},
      {{"--key", "k.pem", "--json", "a", "b", "c"}, A::kJson, {"a", "b", "c"}, ""},
      {{"--key", "k.pem", "--json", "--check", "a"}, A::kJson, {"a"}, "", true},
      {{"--check", "--json", "--key", "k.pem", "a"}, A::kJson, {"a"}, "", true},
      {{"--key", "k.pem", "--json", "--jobs", "256", "a"}, A::kJson, {"a"}, "", false, 256},
      // A root path is a file, "./-name" a file whose name starts with "-".
      {{"--key", "/keys/k.pem", "/uploads/x.txt"}, A::kOpen, {"/uploads/x.txt"}, ""},
      {{"--key", "k.pem", "./-x.txt"}, A::kOpen, {"./-x.txt"}, ""},
      // Several keys; "-" is standard input, as a file or as the list.
      {{"--key", "a.pem", "--key", "b.pem", "--key", "a.pem", "f"}, A::kOpen, {"f"}, ""},
      {{"--key", "k.pem", "-"}, A::kOpen, {"-"}, ""},
      {{"--key", "k.pem", "--compare", "-", "new"}, A::kCompare, {"-", "new"}, ""},
      {{"--key", "k.pem", "--json", "--files-from", "list.txt"},
       A::kJson,
       {},
       "",
       false,
       0,
       "list.txt"},
      {{"--key", "k.pem", "--json", "a", "--files-from", "-", "b"},
       A::kJson,
       {"a", "b"},
       "",
       false,
       0,
       "-"},
      {{"--key", "k.pem", "--json", "-", "uploads"}, A::kJson, {"-", "uploads"}, ""},
      // The help spellings, wherever they stand, whatever else is wrong.
      {{"--help"}, A::kHelp, {}, ""},
      {{"-h"}, A::kHelp, {}, ""},
      {{"-?"}, A::kHelp, {}, ""},
      {{"/h"}, A::kHelp, {}, ""},
      {{"/?"}, A::kHelp, {}, ""},
      {{"--key", "k.pem", "--bogus", "-h"}, A::kHelp, {}, ""},
      {{"--version"}, A::kVersion, {}, ""},
      {{"--key", "k.pem", "--bogus", "--version"}, A::kVersion, {}, ""},
      {{"--version", "--help"}, A::kHelp, {}, ""},
      // One line naming what is wrong.
      {{}, A::kWrong, {}, "\"--key PRIVATE.pem\" is missing"},
      {{"f"}, A::kWrong, {}, "\"--key PRIVATE.pem\" is missing"},
      {{"--no-such-option", "f"}, A::kWrong, {}, "unknown option \"--no-such-option\""},
      {{"--key", "k.pem", "-x", "f"}, A::kWrong, {}, "unknown option \"-x\""},
      {{"--key", "k.pem", "--json", "-", "f", "-"},
       A::kWrong,
       {},
       "standard input (\"-\") can be read only once: as one FILE, as LIST or as one key"},
      {{"--key", "k.pem", "--json", "--files-from", "-", "-"},
       A::kWrong,
       {},
       "standard input (\"-\") can be read only once: as one FILE, as LIST or as one key"},
      // A key from standard input is its one use too.
      {{"--key", "-", "-"},
       A::kWrong,
       {},
       "standard input (\"-\") can be read only once: as one FILE, as LIST or as one key"},
      {{"--key", "-", "--json", "--files-from", "-"},
       A::kWrong,
       {},
       "standard input (\"-\") can be read only once: as one FILE, as LIST or as one key"},
      {{"--key", "k.pem", "--files-from", "list.txt"},
       A::kWrong,
       {},
       "\"--files-from\" goes only with \"--json\""},
      {{"--key", "k.pem", "--json", "--files-from", "a", "--files-from", "b"},
       A::kWrong,
       {},
       "\"--files-from\" is given twice"},
      {{"--key", "k.pem", "--json", "--files-from"},
       A::kWrong,
       {},
       "\"--files-from\" needs a value after it"},
      {{"--key", "k.pem", "--JSON", "f"}, A::kWrong, {}, "unknown option \"--JSON\""},
      {{"--key"}, A::kWrong, {}, "\"--key\" needs a value after it"},
      {{"--key", "k.pem"}, A::kWrong, {}, "no FILE is given"},
      {{"--key", "k.pem", "--json"}, A::kWrong, {}, "no FILE is given"},
      {{"--key", "k.pem", "a", "b"},
       A::kWrong,
       {},
       "one FILE at most without \"--json\"; \"b\" is a second one"},
      {{"--key", "k.pem", "--check", "a", "b"},
       A::kWrong,
       {},
       "one FILE at most without \"--json\"; \"b\" is a second one"},
      {{"--key", "k.pem", "--compare", "a"},
       A::kWrong,
       {},
       "\"--compare\" needs two files, OLD and NEW"},
      {{"--key", "k.pem", "--compare", "a", "b", "c"},
       A::kWrong,
       {},
       "\"--compare\" takes two files; \"c\" is a third one"},
      {{"--key", "k.pem", "--device-info", "--check", "f"},
       A::kWrong,
       {},
       "\"--check\" cannot go with \"--device-info\""},
      {{"--key", "k.pem", "--compare", "--check", "a", "b"},
       A::kWrong,
       {},
       "\"--check\" cannot go with \"--compare\""},
      {{"--key", "k.pem", "--compare", "--json", "--device-info", "a", "b"},
       A::kWrong,
       {},
       "\"--device-info\" cannot go with \"--compare\""},
      {{"--key", "k.pem", "--compare", "--json", "--check", "a", "b"},
       A::kWrong,
       {},
       "\"--check\" cannot go with \"--compare\""},
      {{"--key", "k.pem", "--compare", "--json", "--jobs", "2", "a", "b"},
       A::kWrong,
       {},
       "\"--jobs\" cannot go with \"--compare\""},
      {{"--key", "k.pem", "--compare", "--json", "--files-from", "list", "a", "b"},
       A::kWrong,
       {},
       "\"--files-from\" cannot go with \"--compare\""},
      {{"--key", "k.pem", "--device-info", "--json", "a"},
       A::kWrong,
       {},
       "\"--json\" cannot go with \"--device-info\""},
      {{"--key", "k.pem", "--jobs", "2", "f"},
       A::kWrong,
       {},
       "\"--jobs\" goes only with \"--json\""},
      {{"--key", "k.pem", "--json", "--jobs"}, A::kWrong, {}, "\"--jobs\" needs a value after it"},
  };
  // Every row is parsed afresh; no state carries between rows.
  for (const CommandCase& c : cases) {
    // Prints the argument vector with any failing expectation, so the message names the row that
    // broke.
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ReaderCommand command = ParseReaderCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.fault, c.fault);
    // Wrong, help and version rows are checked only on action and fault; their other fields are
    // not compared. The help and version rows expect an empty fault.
    if (c.action != A::kWrong && c.action != A::kHelp && c.action != A::kVersion) {
      std::vector<std::string> keys;
      // The expected keys are every value that follows "--key", in order, with duplicates kept:
      // "a.pem", "b.pem", "a.pem" gives three entries. The bound i + 1 < size keeps a trailing
      // "--key" from reading past the end.
      for (std::size_t i = 0; i + 1 < c.arguments.size(); ++i) {
        if (c.arguments[i] == "--key") keys.push_back(c.arguments[i + 1]);
      }
      EXPECT_EQ(command.keyPaths, keys);
      EXPECT_EQ(command.files, c.files);
      EXPECT_EQ(command.check, c.check);
      EXPECT_EQ(command.jobs, c.jobs);
      EXPECT_EQ(command.filesFrom, c.filesFrom);
      EXPECT_EQ(command.json, c.json);
    }
  }
}

// Each value must fail, and its fault must quote it verbatim. The values cover 0 and 257 just
// outside the range, a sign, a leading space, trailing text and the empty string. The last value
// lies above the 64-bit range, so it must not wrap into 1..256.
TEST(ReaderCommandLine, JobsOnlyAWholeNumberFrom1To256) {
  for (const char* jobs : {"0", "257", "-1", "+2", " 2", "2x", "", "99999999999999999999"}) {
    const ReaderCommand command =
        ParseReaderCommandLine({"--key", "k.pem", "--json", "--jobs", jobs, "f"});
    EXPECT_EQ(command.action, ReaderAction::kWrong) << jobs;
    // The fault is built around the raw text, so the empty value gives "not \"\"".
    EXPECT_EQ(command.fault,
              std::string("\"--jobs\" takes a number from 1 to 256, not \"") + jobs + "\"");
  }
}

// Sandbox is expected on unless "--no-sandbox" is given, and verbose off unless "--verbose" is
// given, whatever the command.
TEST(ReaderCommandLine, SandboxOptionsGoWithEveryCommand) {
  struct Case {
    std::vector<std::string> arguments;
    bool sandbox;
    bool verbose;
  } const cases[] = {
      {{"--key", "k.pem", "f"}, true, false},
      {{"--no-sandbox", "--key", "k.pem", "f"}, false, false},
      {{"--key", "k.pem", "--verbose", "--compare", "a", "b"}, true, true},
      {{"--key", "k.pem", "--json", "--no-sandbox", "--verbose", "a"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    const ReaderCommand command = ParseReaderCommandLine(c.arguments);
    // Streams the fault, so a rejected row shows why it was refused before its flags are checked.
    EXPECT_NE(command.action, ReaderAction::kWrong) << command.fault;
    EXPECT_EQ(command.sandbox, c.sandbox);
    EXPECT_EQ(command.verbose, c.verbose);
  }
}

}  // namespace
