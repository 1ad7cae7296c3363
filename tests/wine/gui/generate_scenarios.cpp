// The generate button through the window: the written file, and the pipeline's
// messages in the application's message box.
#include "quorvin_under_test.h"

DRIVER_SCENARIO(GenerateDefault, "generate-default") {
  Check(RemoveFile(kDefaultPath), "no activation file before the run");
  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;

  Click(GetDlgItem(main, kGenerateButton));
  ExpectMessage(program, main, kSuccessMessage, "generate with the default path",
                "success-message");
  Check(FileExists(kDefaultPath), "C:\\Vandrel\\ActiveInfo.txt is written");

  // The reader's check: exactly the members this program writes, addresses and their
  // fingerprints, the bytes it prints; findings, if any, are what it printed.
  std::string findings;
  long checked = RunAndCapture(
      L"\"" + Option("opener") + L"\" --key \"" + Option("key") + L"\" --check " + kDefaultPath,
      &findings);
  CheckNumber(checked, 0, "the file opens with the development key and passes the check");
  Check(findings.empty(), "the check finds nothing: " + findings);

  CheckText(TextOf(GetDlgItem(main, kPathField)), kDefaultPath, "the path field is unchanged");
  Check(IsWindowVisible(main) && IsWindowEnabled(main), "the main window stays open");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after generating");
}

DRIVER_SCENARIO(Messages, "messages") {
  struct Case {
    const wchar_t* field;
    const wchar_t* message;
    const char* what;
  };
  const std::wstring folder = std::wstring(kScratch) + L"\\messages";
  // Refused before any of its folders is made.
  std::wstring longPath = folder + L"\\long\\";
  longPath += std::wstring(300 - longPath.size() - 4, L'a') + L".txt";
  const Case cases[] = {
      {L"", kEmptyPathMessage, "empty path"},
      {L"ActiveInfo.txt", kFolderFailedMessage, "a bare file name (no folder part)"},
      {L"   ", kFolderFailedMessage, "blanks are not an empty path"},
      {(folder + L"\\ends-in-backslash\\").c_str(), kWriteFailedMessage, "a folder, not a file"},
      {longPath.c_str(), kWriteFailedMessage, "300 characters, too long for the file calls"},
  };
  RemoveTree(folder);
  // The program's current folder: where a bare file name would land.
  const std::wstring current = folder + L"\\current";
  MakeFolder(current);

  CProgram program;
  HWND main = StartQuorvin(program, L"", current.c_str());
  if (!main) return;
  HWND field = GetDlgItem(main, kPathField);
  for (const Case& c : cases) {
    SetText(field, c.field);
    Click(GetDlgItem(main, kGenerateButton));
    ExpectMessage(program, main, c.message, c.what);
    CheckText(TextOf(field), c.field, std::string(c.what) + ": the path field keeps its text");
  }
  Check(FolderEntries(current).empty(), "nothing was written beside the program");
  Check(FolderEntries(folder + L"\\ends-in-backslash").empty(),
        "the folder made for a path ending in a backslash holds no file");
  Check(!FileExists(folder + L"\\long"), "no folder of the 300-character path was made");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after the messages");
}
