/*
 * Registers scenarios by name, reads the command line, runs the chosen scenario and turns report's
 * failure and skip state into the exit code. DRIVER_SCENARIO creates ScenarioRegistration objects
 * that fill the map during static initialisation, before wmain runs. Options are stored for Option
 * to read while the scenario runs.
 */
#include <windows.h>

#include <map>
#include <string>

#include "scenario.h"

namespace {

// A function-local static is built on first use, so registrations from any file work whatever
// order statics are initialised in.
std::map<std::string, void (*)()>& Scenarios() {
  static std::map<std::string, void (*)()> scenarios;
  return scenarios;
}

std::map<std::string, std::wstring> g_options;

}  // namespace

ScenarioRegistration::ScenarioRegistration(const char* name, void (*run)()) {
  // A repeated name replaces the earlier registration.
  Scenarios()[name] = run;
}

std::wstring Option(const char* name) {
  auto found = g_options.find(name);
  return found == g_options.end() ? std::wstring() : found->second;
}

int wmain(int argc, wchar_t** argv) {
  // Pixels as the screen has them, at whatever dots per inch the prefix is set to, the
  // same as the program under test, which declares itself DPI-aware.
  ::SetProcessDPIAware();
  if (argc < 2) {
    std::string names;
    for (const auto& scenario : Scenarios()) names += " " + scenario.first;
    Say("usage: driver SCENARIO [--shots] [--NAME VALUE]...; scenarios:" + names);
    return 2;
  }
  auto scenario = Scenarios().find(Utf8(argv[1]));
  if (scenario == Scenarios().end()) {
    Say("unknown scenario " + Utf8(argv[1]));
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    std::string name = Utf8(argv[i]);
    if (name == "--shots") {
      EnableScreenshots(true);
    } else if (name.rfind("--", 0) == 0 && i + 1 < argc) {
      g_options[name.substr(2)] = argv[++i];
    } else {
      Say("unexpected argument " + name);
      return 2;
    }
  }
  scenario->second();
  // Failures take precedence: exit 1 even when Skip was also called.
  if (FailureCount()) {
    Say("FAILED: " + std::to_string(FailureCount()) + " check(s)");
    return 1;
  }
  Say(Skipped() ? "SKIPPED: a part could not be checked here" : "PASSED");
  return Skipped() ? kSkippedExitCode : 0;
}
