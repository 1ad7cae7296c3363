// Results of one scenario: every check prints a line; failures are counted.
#pragma once

#include <windows.h>

#include <string>

// Prints `line` (UTF-8) and a newline on standard output, unbuffered.
void Say(const std::string& line);
// Records a check: prints "ok" or "FAIL" with `what`; returns `passed`.
bool Check(bool passed, const std::string& what);
// Compares texts; a failure shows both.
bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what);
bool CheckNumber(long long actual, long long expected, const std::string& what);
int FailureCount();
// Records that a part of the scenario could not be checked here, and why: a scenario with
// no failed check then ends as skipped (kSkippedExitCode), not as passed.
void Skip(const std::string& why);
bool Skipped();
// What a skipped scenario exits with: CTest's SKIP_RETURN_CODE for the window tests.
constexpr int kSkippedExitCode = 77;

// Asks the runner for a screenshot of the screen area (x, y, width, height), saved
// as `name`.png, and waits until it is taken. Does nothing unless screenshots were
// asked for on the command line.
void Screenshot(const std::string& name, const RECT& screenArea);
void EnableScreenshots(bool enabled);
