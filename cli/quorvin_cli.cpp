// QuorvinCli.exe [PATH | --show | --adapters | --version | --help]: writes this machine's
// activation information file to PATH (or the default path) and prints the one outcome
// message, shows the document unsealed, lists the adapters and what the choice made of them,
// or prints its version. After a generation, --show and --adapters a line on the error
// stream says when the processor text is an x64 emulator's. The exit code tells the outcome, so
// that provisioning scripts can act on it. The decisions are portable (front_end.h,
// adapter_report.h, path_causes.h); this file holds the console and the file system's answers.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include "activation/outcome.h"
#include "activation/path_parts.h"
#include "activation/pipeline.h"
#include "activation/sealing.h"
#include "activation/win32/code_page.h"
#include "activation/win32/ui_text.h"
#include "activation/win32/win32_device_facts.h"
#include "activation/win32/win32_file_store.h"
#include "cli/adapter_report.h"
#include "cli/front_end.h"
#include "cli/path_causes.h"
#include "cli/provision.h"
#include "cli/win32/win32_provision_share.h"
#include "device/win32/device_readers.h"
#include "messages/identity_warning.h"

namespace {

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// True when all of data was written.
bool WriteBytes(HANDLE handle, const char* data, std::size_t size) {
  DWORD done = 0;
  return WriteFile(handle, data, static_cast<DWORD>(size), &done, nullptr) != 0 && done == size;
}

bool WriteConsoleText(HANDLE handle, const std::wstring& text) {
  DWORD done = 0;
  return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &done, nullptr) != 0 &&
         done == text.size();
}

// While set, what the commands print goes here instead: --provision keeps it for its log.
std::wstring* g_captured = nullptr;

// UTF-16 to a console, UTF-8 to a pipe or file. False when the stream is missing or did not
// take all of the text (a closed pipe, a full disk).
bool WriteText(DWORD stream, const std::wstring& text) {
  if (g_captured != nullptr) {
    *g_captured += text;
    return true;
  }
  const HANDLE handle = GetStdHandle(stream);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (text.empty()) return true;
  if (IsConsole(handle)) return WriteConsoleText(handle, text);
  const std::string utf8 = ToUtf8(text);
  return WriteBytes(handle, utf8.data(), utf8.size());
}

bool WriteLine(DWORD stream, const std::wstring& line) { return WriteText(stream, line + L"\r\n"); }

class CConsoleSink : public CMessageSink {
 public:
  explicit CConsoleSink(DWORD stream) : m_stream(stream) {}
  void ShowMessage(GenerationOutcome, const char* utf8Text) override {
    WriteLine(m_stream, FromUtf8(utf8Text));
  }

 private:
  DWORD m_stream;
};

// On the error stream: the output streams hold what scripts read.
void NoteEmulatedProcessor(const char* cpuModel, CliLanguage language) {
  for (const std::wstring& line :
       ProcessorNoteLines(X64EmulationOf(ReadProcessMachines()), cpuModel, language)) {
    WriteLine(STD_ERROR_HANDLE, line);
  }
}

void ReportInvalidDevice(DWORD stream, CliLanguage language) {
  WriteLine(stream, FromUtf8(OutcomeMessage(GenerationOutcome::kInvalidDevice)));
  WriteLine(stream, AdaptersPointer(language));
}

class CWin32PathInspector : public CPathInspector {
 public:
  Entry Look(const std::wstring& path) override {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return Entry::kMissing;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Entry::kFolder;
    return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? Entry::kReadOnlyFile : Entry::kFile;
  }
  std::wstring Unrepresentable(const std::wstring& text) override {
    return CharactersOutsideFileSystemCodePage(text);
  }
  WriteAccess ProbeWrite(const std::wstring& path) override {
    switch (ProbeFileWrite(path)) {
      case ERROR_SHARING_VIOLATION:
      case ERROR_LOCK_VIOLATION:
        return WriteAccess::kInUse;
      case ERROR_ACCESS_DENIED:
        return WriteAccess::kDenied;
      default:
        return WriteAccess::kAllowed;
    }
  }
  std::uint64_t FreeBytes(const std::wstring& folder) override {
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, nullptr, nullptr)) {
      return UINT64_MAX;
    }
    return available.QuadPart;
  }
};

// Relative to the current folder, "/" as "\" as the window's path is taken
// (WithBackslashes); the text so taken when it cannot be made.
std::wstring FullPathOf(const std::wstring& typed) {
  const std::wstring path = WithBackslashes(typed);
  if (path.empty()) return path;
  const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring full(size, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
  if (length == 0 || length >= size) return path;
  full.resize(length);
  // A last name that is a device's ("NUL", "com1.txt") becomes "\\.\NUL", one that ends in
  // blanks or dots loses them: the name stays as typed after its folder, so that the
  // pipeline refuses it by name.
  const std::wstring name = NamePart(path);
  const bool device = full.rfind(L"\\\\.\\", 0) == 0 && path.rfind(L"\\\\", 0) != 0;
  const bool cut = !name.empty() && name != L"." && name != L".." && NamePart(full) != name;
  if (device || cut) {
    const std::wstring folder = FolderPart(path);
    std::wstring base = FullPathOf(folder.empty() ? L".\\" : folder + L"\\");
    if (base.empty() || base.back() != L'\\') base += L'\\';
    return base + name;
  }
  return full;
}

int Generate(const std::wstring& argument, bool sealedAddress, CliLanguage language) {
  const std::wstring typed = FullPathOf(argument);
  CWin32DeviceFacts platformFacts;
  CAddressKeepingFacts facts(platformFacts);
  CBuiltInKeySealer sealer;
  CWin32FileStore store;
  CConsoleSink sink(STD_OUTPUT_HANDLE);
  FileCallNames names;
  const GenerationOutcome outcome =
      GenerateFromPathField(typed.c_str(), facts, sealer, store, sink, &names);
  CWin32PathInspector inspector;
  switch (outcome) {
    case GenerationOutcome::kSuccess:
      WriteLine(STD_OUTPUT_HANDLE, names.path);
      // The address the pipeline read and sealed, not a second read of the adapters.
      if (sealedAddress) {
        const char* sealed = facts.deviceAddress();
        WriteLine(STD_OUTPUT_HANDLE,
                  kSealedAddressLine + FromAnsiCodePage(sealed, std::strlen(sealed)));
      }
      // On stderr: stdout stays the two lines scripts read.
      for (const std::wstring& line :
           AddressWarningLines(facts.deviceAddress(), facts.firstAddress(), language)) {
        WriteLine(STD_ERROR_HANDLE, line);
      }
      NoteEmulatedProcessor(facts.cpuModel(), language);
      break;
    case GenerationOutcome::kInvalidDevice:
      WriteLine(STD_OUTPUT_HANDLE, AdaptersPointer(language));
      break;
    case GenerationOutcome::kDirectoryFailed:
      if (names.refusal != PathRefusal::kNone) {
        WriteLine(STD_OUTPUT_HANDLE, PathRefusalCause(names.refusal, names.refused, language));
      } else {
        WriteLine(STD_OUTPUT_HANDLE, FolderFailureCause(typed, names.path, inspector, language));
      }
      break;
    case GenerationOutcome::kWriteFailed:
      if (names.refusal != PathRefusal::kNone) {
        WriteLine(STD_OUTPUT_HANDLE, PathRefusalCause(names.refusal, names.refused, language));
      } else if (names.lock != ActivationLockResult::kHeld) {
        WriteLine(STD_OUTPUT_HANDLE, LockFault(names.lock, names.path, language));
      } else if (names.extendedPrefix) {
        WriteLine(STD_OUTPUT_HANDLE, ExtendedPrefixFault(language));
      } else if (names.tooLong) {
        WriteLine(STD_OUTPUT_HANDLE,
                  PathLengthFault(names.path.size(), names.temporaryLength, language));
      } else {
        // The largest file: what a full disk would have had to take.
        WriteLine(STD_OUTPUT_HANDLE,
                  WriteFailureCause(typed, names.path, kMaxSealedTextLength, inspector, language));
      }
      break;
    default:
      break;
  }
  return ExitCodeOf(outcome);
}

// The document's bytes alone to a file or pipe; to a console, its text.
int Show(CliLanguage language) {
  CWin32DeviceFacts platformFacts;
  CAddressKeepingFacts facts(platformFacts);
  std::string document;
  if (!ComposeActivationDocument(facts, &document)) {
    // On the error stream, so that a redirected output never holds anything but a document.
    ReportInvalidDevice(STD_ERROR_HANDLE, language);
    return kExitInvalidDevice;
  }
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return kExitOutputFailed;
  const bool written =
      IsConsole(output)
          ? WriteConsoleText(output, FromAnsiCodePage(document.data(), document.size()))
          : WriteBytes(output, document.data(), document.size());
  NoteEmulatedProcessor(facts.cpuModel(), language);
  return written ? 0 : kExitOutputFailed;
}

int ListAdapters(CliLanguage language) {
  std::vector<AdapterDecision> decisions;
  CAdapterChooser chooser(&decisions);
  const bool listRead = ReadAdapterList(chooser);
  char first[kMacAddressTextSize] = {};
  char device[kMacAddressTextSize] = {};
  chooser.ChooseFirst(first);
  chooser.ChooseDevice(device);
  bool written = true;
  for (const std::wstring& line : FormatAdapterReport(decisions, listRead, FromAnsiCodePage)) {
    written = WriteLine(STD_OUTPUT_HANDLE, line) && written;
  }
  // A report that did not arrive whole is the first thing a script must hear of.
  if (!written) return kExitOutputFailed;
  char cpuModel[kCpuModelTextSize] = {};
  GetCpuModelText(cpuModel);
  NoteEmulatedProcessor(cpuModel, language);
  return AreValidMacAddresses(device, first) ? 0 : kExitInvalidDevice;
}

// --provision's machine: the commands above, their output kept for the log.
class CCliProvisionMachine : public CProvisionMachine {
 public:
  explicit CCliProvisionMachine(CliLanguage language) : m_language(language) {}
  std::wstring ComputerName() override {
    // %COMPUTERNAME%, as the logon and start-up scripts know it; the system's name without.
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 2] = {};
    DWORD size = GetEnvironmentVariableW(L"COMPUTERNAME", name, MAX_COMPUTERNAME_LENGTH + 2);
    if (size > 0 && size <= MAX_COMPUTERNAME_LENGTH + 1) return name;
    size = MAX_COMPUTERNAME_LENGTH + 2;
    return GetComputerNameW(name, &size) ? std::wstring(name, size) : std::wstring();
  }
  std::wstring DeviceAddress() override {
    CAdapterChooser chooser(nullptr);
    ReadAdapterList(chooser);
    char device[kMacAddressTextSize] = {};
    chooser.ChooseDevice(device);
    return IsValidMacAddress(device) ? FromAnsiCodePage(device, std::strlen(device))
                                     : std::wstring();
  }
  std::wstring AdapterLines() override {
    std::wstring printed;
    Captured(&printed, [this] { ListAdapters(m_language); });
    return printed;
  }
  int Generate(const std::wstring& path, std::wstring* printed) override {
    int code = 0;
    Captured(printed, [&] { code = ::Generate(path, true, m_language); });
    return code;
  }
  void Print(bool error, const std::wstring& line) override {
    WriteLine(error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, line);
  }

 private:
  template <typename Run>
  static void Captured(std::wstring* into, Run run) {
    into->clear();
    g_captured = into;
    run();
    g_captured = nullptr;
  }
  CliLanguage m_language;
};

int RunProvision(const std::wstring& folder, CliLanguage language) {
  CWin32ProvisionShare share;
  CCliProvisionMachine machine(language);
  return Provision(FullPathOf(folder), share, machine);
}

}  // namespace

// The DLL rule and the stack guard are set before this runs (hardening/startup.cpp).
int wmain(int argc, wchar_t** argv) {
  // The user's interface language, not the system's code page: a Chinese system may serve
  // an English user. The outcome messages are Chinese either way.
  const CliLanguage language = LanguageOfUiLanguage(GetUserDefaultUILanguage());
  const CliCommand command =
      ParseCommandLine(std::vector<std::wstring>(argv + 1, argv + argc), language);
  switch (command.action) {
    case CliAction::kHelp:
      WriteText(STD_OUTPUT_HANDLE, UsageText(language));
      return 0;
    case CliAction::kVersion:
      return WriteText(STD_OUTPUT_HANDLE, kVersionLine) ? 0 : kExitOutputFailed;
    case CliAction::kWrong:
      WriteLine(STD_ERROR_HANDLE, L"QuorvinCli.exe: " + command.fault);
      WriteText(STD_ERROR_HANDLE, UsageText(language));
      return kExitBadArguments;
    case CliAction::kShow:
      return Show(language);
    case CliAction::kAdapters:
      return ListAdapters(language);
    case CliAction::kProvision:
      return RunProvision(command.path, language);
    case CliAction::kGenerate:
      break;
  }
  return Generate(command.path, command.sealedAddress, language);
}
