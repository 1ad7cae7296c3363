// The window, elevated as every wine process is, refuses to write through a link: the
// wrapper link-scenario.sh has made C:\Vandrel a symbolic link to another folder, which
// --elsewhere names. Wine cannot make such a link from the Windows side. A "/" in the
// path is a separator like "\": it neither passes the link by another spelling nor keeps
// a new folder from being made.
#include "quorvin_under_test.h"

DRIVER_SCENARIO(GenerateThroughLink, "generate-through-link") {
  const std::wstring elsewhere = Option("elsewhere");
  const DWORD attributes = GetFileAttributesW(L"C:\\Vandrel");
  Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
        "C:\\Vandrel is a link before the run");
  Check(FolderEntries(elsewhere).empty(), "the folder behind the link is empty before the run");
  Check(GetFileAttributesW(L"C:\\Vandrel2") == INVALID_FILE_ATTRIBUTES,
        "C:\\Vandrel2 is not there before the run");

  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  HWND field = GetDlgItem(main, kPathField);
  for (const wchar_t* path : {kDefaultPath, L"C:\\Vandrel\\sub\\ActiveInfo.txt",
                              L"C:\\Vandrel/ActiveInfo.txt", L"C:/Vandrel/sub/ActiveInfo.txt"}) {
    SetText(field, path);
    Click(GetDlgItem(main, kGenerateButton));
    ExpectMessage(program, main, kWriteFailedMessage,
                  "a path through the link C:\\Vandrel is refused: " + Utf8(path));
  }
  Check(FolderEntries(elsewhere).empty(), "nothing was written behind the link");

  // Written as the front-end writes it: the folder made, the file in it.
  SetText(field, L"C:/Vandrel2/ActiveInfo.txt");
  Click(GetDlgItem(main, kGenerateButton));
  ExpectMessage(program, main, kSuccessMessage, "C:/Vandrel2/ActiveInfo.txt is written");
  Check(FileExists(L"C:\\Vandrel2\\ActiveInfo.txt"), "the file is C:\\Vandrel2\\ActiveInfo.txt");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after the refusals and the write");
  // The runner checks that the drive holds no other new file: nothing behind the link.
  Say("ONLY-NEW-FILES C:\\Vandrel2\\ActiveInfo.txt");
}
