#pragma once
// quorvin-open's command line: what it asks for, or the one line that says what is wrong
// with it. The conventions are the console front-end's: the same help spellings, and a
// wrong command line ends in OpenStatus::kWrongCommandLine (64) after that line and the usage.

#include <string>
#include <vector>

enum class ReaderAction { kOpen, kDeviceInfo, kCheck, kCompare, kJson, kHelp, kVersion, kWrong };

struct ReaderCommand {
  ReaderAction action = ReaderAction::kOpen;
  std::vector<std::string> keyPaths;  // every --key, in the order given
  std::string pkcs11Module;           // --pkcs11-module: the token's library, "" if none
  bool sandbox = true;                // false with --no-sandbox
  bool verbose = false;               // --verbose: how the reader is confined, on stderr
  bool check = false;                 // kJson: --check as well
  bool json = false;                  // kCompare: --json as well, one JSON object
  unsigned jobs = 0;                  // kJson: --jobs, 0 for one per processor it may use
  std::vector<std::string> files;     // one; kCompare two (OLD NEW); kJson any; "-" is stdin
  std::string filesFrom;              // kJson: --files-from LIST ("-" is stdin), "" if none
  std::string fault;                  // kWrong: what was wrong, naming the argument
};

constexpr unsigned kMaxJobs = 256;

// Reads the arguments after the program's name. An argument that starts with "-" is an
// option (a file of such a name is reached as "./-name"), except "-" alone, standard input;
// "--help", "-h", "-?", "/h" and "/?" ask for the usage wherever they stand, and so does
// "--version" for the version; any other "/" begins a path.
ReaderCommand ParseReaderCommandLine(const std::vector<std::string>& arguments);

// The usage and option summary: printed by help to stdout, after a fault to stderr.
extern const char kReaderUsage[];

// "quorvin-open VERSION" and a line feed, for --version.
extern const char kReaderVersionLine[];
