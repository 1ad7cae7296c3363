// The window, elevated as every wine process is, refuses to write through a link: the
// wrapper link-scenario.sh has made C:\Vandrel a symbolic link to another folder, which
// --elsewhere names. Wine cannot make such a link from the Windows side.
#include "quorvin_under_test.h"

DRIVER_SCENARIO(GenerateThroughLink, "generate-through-link") {
  const std::wstring elsewhere = Option("elsewhere");
  const DWORD attributes = GetFileAttributesW(L"C:\\Vandrel");
  Check(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0,
        "C:\\Vandrel is a link before the run");
  Check(FolderEntries(elsewhere).empty(), "the folder behind the link is empty before the run");

  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  HWND field = GetDlgItem(main, kPathField);
  for (const wchar_t* path : {kDefaultPath, L"C:\\Vandrel\\sub\\ActiveInfo.txt"}) {
    SetText(field, path);
    Click(GetDlgItem(main, kGenerateButton));
    ExpectMessage(program, main, kWriteFailedMessage,
                  "a path through the link C:\\Vandrel is refused");
  }
  Check(FolderEntries(elsewhere).empty(), "nothing was written behind the link");
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape after the refusals");
}
