// windows.h comes first: the headers after it take its types.
// clang-format off
#include <windows.h>

#include "report.h"

#include <cstdio>

#include "ui_driver.h"
// clang-format on

static int g_failures = 0;
// Set by --shots through EnableScreenshots; Screenshot does nothing while it is false.
static bool g_screenshots = false;

void Say(const std::string& line) {
  // Written straight to the handle with WriteFile, bypassing C stdio buffers; the bytes go out as
  // given, so UTF-8 passes unchanged.
  std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

bool Check(bool passed, const std::string& what) {
  // Each failure is counted; wmain turns a nonzero count into exit code 1.
  if (!passed) ++g_failures;
  Say((passed ? "ok    " : "FAIL  ") + what);
  return passed;
}

bool CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  if (actual == expected) return Check(true, what);
  return Check(false, what + ": got \"" + Utf8(actual) + "\", want \"" + Utf8(expected) + "\"");
}

bool CheckNumber(long long actual, long long expected, const std::string& what) {
  if (actual == expected) return Check(true, what);
  char numbers[96];
  // Both decimal and hexadecimal are shown, so flag and HRESULT values can be read either way.
  snprintf(numbers, sizeof numbers, ": got %lld (0x%llX), want %lld (0x%llX)", actual, actual,
           expected, expected);
  return Check(false, what + numbers);
}

int FailureCount() { return g_failures; }

static bool g_skipped = false;

void Skip(const std::string& why) {
  // Skipping adds no failure; it only changes a passing run's exit code to kSkippedExitCode.
  g_skipped = true;
  Say("skip  " + why);
}

bool Skipped() { return g_skipped; }

void EnableScreenshots(bool enabled) { g_screenshots = enabled; }

void Screenshot(const std::string& name, const RECT& area) {
  if (!g_screenshots) return;
  Settle(700);
  char line[160];
  // The line gives the name, left, top, width and height, for the runner reading standard output.
  snprintf(line, sizeof line, "SHOT %s %ld %ld %ld %ld", name.c_str(), area.left, area.top,
           area.right - area.left, area.bottom - area.top);
  Say(line);
  // The runner answers with one line once the picture is saved.
  char reply[16];
  DWORD got = 0;
  HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  // Reads one byte at a time until a line feed, end of input (got == 0) or a read error, so a
  // closed input ends the wait.
  while (::ReadFile(in, reply, 1, &got, nullptr) && got == 1 && reply[0] != '\n') {
  }
}
