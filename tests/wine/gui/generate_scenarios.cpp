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
  if (!Option("address").empty()) {
    // The namespace's adapter has a plain address: nothing to warn of.
    ExpectNoFurtherBox(program, main, "a plain address");
  } else if (HWND note = WaitForDialog(program.Id(), nullptr, 1500, {main})) {
    // Run on the host's adapters (the planted-DLL test does), whose addresses may carry a
    // note: its box is dismissed.
    Say("note  the host's address has a note: " + Utf8(ReadMessageBox(note).text));
    if (HWND ok = GetDlgItem(note, IDOK)) Click(ok);
    WaitForClosed(note, 5000);
  }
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
    const char* shot;  // a screenshot of the box, or none
  };
  const std::wstring folder = std::wstring(kScratch) + L"\\messages";
  // Refused before any of its folders is made.
  std::wstring longPath = folder + L"\\long\\";
  longPath += std::wstring(300 - longPath.size() - 4, L'a') + L".txt";
  // Named, as the table keeps only pointers to the texts.
  const std::wstring endsInBackslash = folder + L"\\ends-in-backslash\\";
  const Case cases[] = {
      {L"", kEmptyPathMessage, "empty path", "empty-path-message"},
      {L"ActiveInfo.txt", kFolderFailedMessage, "a bare file name (no folder part)", ""},
      {L"   ", kFolderFailedMessage, "blanks are not an empty path", ""},
      {endsInBackslash.c_str(), kWriteFailedMessage, "a folder, not a file",
       "write-failed-message"},
      {longPath.c_str(), kWriteFailedMessage, "300 characters, too long for the file calls", ""},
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
    ExpectMessage(program, main, c.message, c.what, c.shot);
    CheckText(TextOf(field), c.field, std::string(c.what) + ": the path field keeps its text");
  }
  Check(FolderEntries(current).empty(), "nothing was written beside the program");
  Check(FolderEntries(folder + L"\\ends-in-backslash").empty(),
        "the folder made for a path ending in a backslash holds no file");
  Check(!FileExists(folder + L"\\long"), "no folder of the 300-character path was made");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after the messages");
}

// The namespace's one adapter (so both addresses of the file) has a locally administered
// address: after the outcome, the front-end's note line, in the user's language (the
// stand-in's is Chinese), in a warning box of its own.
DRIVER_SCENARIO(GenerateNoted, "generate-noted") {
  const std::wstring address = Option("address");
  const std::wstring file = std::wstring(kScratch) + L"\\noted\\ActiveInfo.txt";
  RemoveFile(file);
  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  SetText(GetDlgItem(main, kPathField), file);
  Click(GetDlgItem(main, kGenerateButton));
  ExpectMessage(program, main, kSuccessMessage, "generate on a locally administered address");
  ExpectWarning(
      program, main,
      L"注意：设备地址和第一个地址 " + address +
          L"（locally administered）：该地址可能是随机的或由软件设置，只有它不变时"
          L"该文件才有效；请为该网络关闭随机硬件地址，或在虚拟网卡或隧道网卡移除后重新生成。",
      "the note on the address", "address-note");
  ExpectNoFurtherBox(program, main, "after the note");
  Check(FileExists(file), "the file is written all the same");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after the note");
}
