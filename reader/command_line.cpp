/*
 * Turns the reader's arguments into a ReaderCommand, or into kWrong with a one-line fault that
 * names the offending argument. A help spelling anywhere wins first, then --version. Otherwise a
 * single pass collects options, values and files. Later checks then combine the modes and test
 * that the options fit together. The checks run in a fixed order and the first one that fails
 * returns, so that order decides which message the user sees. kReaderUsage and kReaderVersionLine
 * are the texts printed for help and --version.
 */
#include "reader/command_line.h"

#include <cstdlib>

#include "reader/keys/private_key.h"

#ifndef QUORVIN_READER_VERSION
#error "the build names the reader's version"
#endif

// The version text is pasted in at compile time from the build's macro. Without that macro, the
// #error above stops the build.
const char kReaderVersionLine[] = "quorvin-open " QUORVIN_READER_VERSION "\n";

const char kReaderUsage[] =
    "usage: quorvin-open --key PRIVATE.pem... [--device-info | --check] FILE\n"
    "       quorvin-open --key PRIVATE.pem... --compare [--json] OLD NEW\n"
    "       quorvin-open --key PRIVATE.pem... --json [--check] [--jobs N]\n"
    "                    [--files-from LIST] [FILE | FOLDER]...\n"
    "       quorvin-open --help   (also -h, -?, /h, /?)\n"
    "       quorvin-open --version\n"
    "\n"
    "Common options: --pkcs11-module LIBRARY (for --key pkcs11:URI, a key on a token,\n"
    "its PIN from the URI's pin-source=file:PATH), --verbose (how the reader is\n"
    "confined), --no-sandbox (for debugging: run unconfined).\n"
    "\n"
    "Opens the activation information FILE (Base64 of raw RSA-1024 blocks; line endings at\n"
    "its end are ignored; \"-\" is standard input) with the PEM private key and prints the\n"
    "sealed JSON document exactly as sealed (control bytes shown as \\xHH on a terminal),\n"
    "or with --device-info the text of its \"deviceInfo\" member. --key may be given\n"
    "several times: each file opens with the key that opens it.\n"
    "The document printed, each noted address (locally administered, virtual machine,\n"
    "multicast) is one more line on stderr.\n"
    "--check prints nothing and verifies that the document is one this program writes\n"
    "(members, fixed values, addresses, fingerprints, text sizes, exact layout); each\n"
    "finding is a line on stderr.\n"
    "--compare prints a verdict line (same machine, facts changed, first address changed,\n"
    "device address changed, other machine), then one line per member of two files:\n"
    "NAME same|changed OLD NEW; with --json one object holding both.\n"
    "--json prints one JSON object per file and line, in the order given, opening them on\n"
    "every processor it may use (or N threads, 1 to 256); with --check each opened\n"
    "document is checked too.\n"
    "A FOLDER gives its regular files, sorted by name (not its folders, hidden files or\n"
    "symbolic links); LIST has one path a line (\"-\" is standard input), taken after the\n"
    "FILEs. A FILE must be a regular file; standard input is read once at most.\n"
    "\n"
    "exit codes: 0 opened, 2 file unreadable, 3 empty file, 4 not Base64,\n"
    "            5 not whole 128-byte blocks, 6 key unreadable, 7 key not RSA-1024,\n"
    "            8 wrong key (not a JSON object), 9 no \"deviceInfo\" string,\n"
    "            10 output not written, 11 check failed, 12 other machine (--compare),\n"
    "            13 file over 16,384 bytes, 14 not every file opened (--json),\n"
    "            15 damaged after sealing, 16 first address changed (--compare),\n"
    "            17 device address changed (--compare),\n"
    "            18 not JSON as this program writes it, 19 sandbox not set up,\n"
    "            64 wrong command line\n";

namespace {

// An exact, case-sensitive match: "--HELP" is not help, and "/help" falls through to be treated as
// a path.
bool IsHelp(const std::string& argument) {
  for (const char* spelling : {"--help", "-h", "-?", "/h", "/?"}) {
    if (argument == spelling) return true;
  }
  return false;
}

std::string Quoted(const std::string& argument) { return "\"" + argument + "\""; }

ReaderCommand Wrong(const std::string& fault) {
  ReaderCommand command;
  command.action = ReaderAction::kWrong;
  command.fault = fault;
  return command;
}

// The first three of the options named, in the order given; "" where there are fewer.
struct SeenOptions {
  std::string first;
  std::string second;
  std::string third;  // only --compare with --json leaves room for one more
  // A repeated option is ignored, so "--json --json" fills only first. For example, "--json
  // --compare --json --device-info" gives first --json, second --compare and third --device-info.
  void Add(const std::string& name) {
    if (first.empty()) {
      first = name;
    } else if (second.empty() && name != first) {
      second = name;
    } else if (third.empty() && name != first && name != second) {
      third = name;
    }
  }
};

}  // namespace

// This first pass runs before any value is checked. So "--key" with no value, followed by "-h",
// still prints the usage.
ReaderCommand ParseReaderCommandLine(const std::vector<std::string>& arguments) {
  bool version = false;
  for (const std::string& argument : arguments) {
    if (IsHelp(argument)) {
      ReaderCommand help;
      help.action = ReaderAction::kHelp;
      return help;
    }
    // --version is only noted here, so a help spelling anywhere, even after --version, still wins.
    version |= argument == "--version";
  }
  if (version) {
    ReaderCommand command;
    command.action = ReaderAction::kVersion;
    return command;
  }
  ReaderCommand command;
  bool haveJobs = false;
  bool haveFilesFrom = false;
  bool check = false;
  SeenOptions modes;  // --device-info, --compare, --json; --check apart, as --json takes it
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--no-sandbox" || argument == "--verbose") {
      if (argument == "--verbose") {
        command.verbose = true;
      } else {
        command.sandbox = false;
      }
      continue;
    }
    if (argument == "--key" || argument == "--jobs" || argument == "--files-from" ||
        argument == "--pkcs11-module") {
      // The value is consumed by ++i whatever it looks like. So "--key --json" takes "--json" as a
      // key path.
      if (i + 1 == arguments.size()) return Wrong(Quoted(argument) + " needs a value after it");
      const std::string& value = arguments[++i];
      if (argument == "--key") {
        command.keyPaths.push_back(value);
        continue;
      }
      if (argument == "--pkcs11-module") {
        if (!command.pkcs11Module.empty()) return Wrong("\"--pkcs11-module\" is given twice");
        if (value.empty()) return Wrong("\"--pkcs11-module\" needs the token's library");
        command.pkcs11Module = value;
        continue;
      }
      if (argument == "--files-from") {
        if (haveFilesFrom) return Wrong("\"--files-from\" is given twice");
        if (value.empty()) return Wrong("\"--files-from\" needs a file's name, or \"-\"");
        command.filesFrom = value;
        haveFilesFrom = true;
        continue;
      }
      // Several inputs fail here. "+4" and " 4" fail the first-digit test, "4x" leaves *end at
      // 'x', "0" is zero, and "300" exceeds kMaxJobs. An overflow returns ULONG_MAX, which is also
      // above 256.
      char* end = nullptr;
      const unsigned long jobs = std::strtoul(value.c_str(), &end, 10);
      // strtoul would take a sign or blanks in front; only digits are a number here.
      if (value.empty() || value[0] < '0' || value[0] > '9' || *end != '\0' || jobs == 0 ||
          jobs > kMaxJobs) {
        return Wrong("\"--jobs\" takes a number from 1 to 256, not " + Quoted(value));
      }
      command.jobs = static_cast<unsigned>(jobs);
      haveJobs = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--device-info" || argument == "--compare" || argument == "--json") {
      modes.Add(argument);
    } else if (argument.size() > 1 && argument[0] == '-') {
      return Wrong("unknown option " + Quoted(argument));
    } else {
      command.files.push_back(argument);
    }
  }

  // --compare takes --json for its one object; it stays the compare.
  const bool compareJson = (modes.first == "--compare" && modes.second == "--json") ||
                           (modes.first == "--json" && modes.second == "--compare");
  // The pair is rewritten so --compare comes first and any third mode moves up to second. For
  // example, "--json --compare --device-info" becomes --compare with --device-info, which the next
  // check rejects.
  if (compareJson) {
    modes.first = "--compare";
    modes.second = modes.third;
    command.json = true;
  }
  // A second distinct mode, after the compare/json pair has been folded, ends parsing.
  if (!modes.second.empty()) {
    return Wrong(Quoted(modes.second) + " cannot go with " + Quoted(modes.first));
  }
  // Only --json takes --check along with it. With --device-info or --compare, --check is rejected.
  // On its own, --check selects kCheck.
  if (modes.first == "--json") {
    command.action = ReaderAction::kJson;
    command.check = check;
  } else if (check && !modes.first.empty()) {
    return Wrong("\"--check\" cannot go with " + Quoted(modes.first));
  } else if (check) {
    command.action = ReaderAction::kCheck;
  } else if (modes.first == "--device-info") {
    command.action = ReaderAction::kDeviceInfo;
  } else if (modes.first == "--compare") {
    command.action = ReaderAction::kCompare;
  }
  // command.json is set only by the compare/json pairing above, which is why these two messages
  // name --compare.
  if (haveJobs && command.json) return Wrong("\"--jobs\" cannot go with \"--compare\"");
  if (haveFilesFrom && command.json) {
    return Wrong("\"--files-from\" cannot go with \"--compare\"");
  }
  // Past the compare case, --jobs and --files-from are accepted only when the action is kJson.
  if (haveJobs && command.action != ReaderAction::kJson) {
    return Wrong("\"--jobs\" goes only with \"--json\"");
  }
  if (haveFilesFrom && command.action != ReaderAction::kJson) {
    return Wrong("\"--files-from\" goes only with \"--json\"");
  }
  if (command.keyPaths.empty()) return Wrong("\"--key PRIVATE.pem\" is missing");
  bool onToken = false;
  // One token key is enough to require --pkcs11-module. A module given with only file keys is
  // rejected.
  for (const std::string& key : command.keyPaths) onToken |= IsTokenKeyUri(key);
  if (onToken && command.pkcs11Module.empty()) {
    return Wrong("a \"pkcs11:\" key needs \"--pkcs11-module LIBRARY\"");
  }
  if (!onToken && !command.pkcs11Module.empty()) {
    return Wrong("\"--pkcs11-module\" goes only with a \"pkcs11:\" key");
  }
  // Standard input holds one thing.
  int fromStandardInput = command.filesFrom == "-" ? 1 : 0;
  // Every "-" counts: LIST, each FILE and each key. For example, "--key - -" or two "-" files give
  // 2 and are rejected.
  for (const std::string& file : command.files) fromStandardInput += file == "-" ? 1 : 0;
  for (const std::string& key : command.keyPaths) fromStandardInput += key == "-" ? 1 : 0;
  if (fromStandardInput > 1) {
    return Wrong(
        "standard input (\"-\") can be read only once: as one FILE, as LIST or as one key");
  }

  // --compare needs exactly two files. Other actions need a FILE or a --files-from list, and only
  // kJson may have more than one FILE. kJson with --files-from and no FILE passes.
  if (command.action == ReaderAction::kCompare) {
    if (command.files.size() < 2) return Wrong("\"--compare\" needs two files, OLD and NEW");
    if (command.files.size() > 2) {
      return Wrong("\"--compare\" takes two files; " + Quoted(command.files[2]) +
                   " is a third one");
    }
  } else if (command.files.empty() && !haveFilesFrom) {
    return Wrong("no FILE is given");
  } else if (command.action != ReaderAction::kJson && command.files.size() > 1) {
    return Wrong("one FILE at most without \"--json\"; " + Quoted(command.files[1]) +
                 " is a second one");
  }
  return command;
}
