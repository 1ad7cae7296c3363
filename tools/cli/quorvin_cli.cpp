// QuorvinCli.exe [PATH]: writes this machine's activation information file to PATH
// (default C:\Vandrel\ActiveInfo.txt) and prints the one outcome message. The exit
// code tells the outcome, so that provisioning scripts can act on it.
#include <windows.h>

#include <cwchar>
#include <string>

#include "activation/outcome.h"
#include "activation/pipeline.h"
#include "activation/win32/code_page.h"
#include "activation/win32/win32_platform.h"

namespace {

constexpr int kExitBadArguments = 64;

// The codes listed here are the ones ExitCodeOf returns and the one returned for a wrong command
// line, so a change to either needs the other.
const wchar_t kUsage[] =
    L"Usage: QuorvinCli.exe [PATH]\r\n"
    L"       QuorvinCli.exe --help\r\n"
    L"\r\n"
    L"Writes this machine's activation information file to PATH\r\n"
    L"(default C:\\Vandrel\\ActiveInfo.txt), creating its folders, and prints the\r\n"
    L"outcome message. Exit codes:\r\n"
    L"  0   the file was written\r\n"
    L"  2   the path is empty\r\n"
    L"  3   the path is longer than 1,023 bytes in the ANSI code page\r\n"
    L"  4   no valid network adapter address (invalid device)\r\n"
    L"  5   the document could not be sealed; nothing was written\r\n"
    L"  6   the folder could not be created\r\n"
    L"  7   the file could not be written; a previous file is left as it was\r\n"
    L"  64  wrong command line\r\n";

int ExitCodeOf(GenerationOutcome outcome) {
  switch (outcome) {
    case GenerationOutcome::kSuccess:
      return 0;
    case GenerationOutcome::kEmptyPath:
      return 2;
    case GenerationOutcome::kPathTooLong:
      return 3;
    case GenerationOutcome::kInvalidDevice:
      return 4;
    case GenerationOutcome::kSealFailed:
      return 5;
    case GenerationOutcome::kDirectoryFailed:
      return 6;
    case GenerationOutcome::kWriteFailed:
      return 7;
  }
  // Reached only with a value outside the enumerators, so it stays apart from every listed code.
  return 1;
}

// UTF-16 to a console, UTF-8 to a pipe or file.
void WriteText(DWORD stream, const std::wstring& text) {
  const HANDLE handle = GetStdHandle(stream);
  // With no usable standard handle the text is dropped silently.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  DWORD mode = 0;
  DWORD done = 0;
  // GetConsoleMode succeeds only on a console handle, which takes UTF-16 directly; a pipe or file
  // gets UTF-8 bytes instead.
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    return;
  }
  const int length = static_cast<int>(text.size());
  // This first call only measures the UTF-8 size; a result of zero, such as for empty text, writes
  // nothing.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, &utf8[0], size, nullptr, nullptr);
  WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &done, nullptr);
}

class CConsoleSink : public CMessageSink {
 public:
  void ShowMessage(GenerationOutcome, const char* utf8Text) override {
    // The outcome is ignored here; the text is converted from UTF-8 and printed with a CRLF.
    WriteText(STD_OUTPUT_HANDLE, FromUtf8(utf8Text) + L"\r\n");
  }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // Help is recognised only as the single argument.
  if (argc == 2 && (std::wcscmp(argv[1], L"--help") == 0 || std::wcscmp(argv[1], L"/?") == 0)) {
    WriteText(STD_OUTPUT_HANDLE, kUsage);
    return 0;
  }
  // An argument that looks like an option is refused rather than taken for a path.
  if (argc > 2 || (argc == 2 && argv[1][0] == L'-' && argv[1][1] == L'-')) {
    WriteText(STD_ERROR_HANDLE, kUsage);
    return kExitBadArguments;
  }
  // An empty argument is passed on unchanged, so the pipeline decides about it.
  const wchar_t* path = argc == 2 ? argv[1] : L"C:\\Vandrel\\ActiveInfo.txt";
  CWin32GenerationPlatform platform;
  CConsoleSink sink;
  return ExitCodeOf(GenerateFromPathField(path, platform, sink));
}
