// The browse button and the shell's folder browser, driven through its tree view
// (wine's browser does not act on text typed into its folder box).
// quorvin_under_test.h brings windows.h, which shellapi.h needs first.
// clang-format off
#include "quorvin_under_test.h"

#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace {

constexpr int kBrowserTree = 14145;  // the tree view of wine's folder browser

// Presses the browse button and waits for the folder browser; null when none opens.
HWND OpenBrowser(const CProgram& program, HWND main, const std::string& what) {
  Click(GetDlgItem(main, kBrowseButton));
  HWND browser = WaitForDialog(program.Id(), nullptr, 60000, VisibleDialogs(program.Id()));
  if (!Check(browser != nullptr, what + ": the folder browser opens")) return nullptr;
  Settle(800);
  Check(GetWindow(browser, GW_OWNER) == nullptr, what + ": the browser has no owner");
  return browser;
}

// The name the shell shows for the computer folder in this session's language, as the
// browser's tree labels it.
std::wstring ComputerFolderName() {
  PIDLIST_ABSOLUTE computer = nullptr;
  if (FAILED(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &computer))) return L"My Computer";
  SHFILEINFOW info = {};
  SHGetFileInfoW(reinterpret_cast<const wchar_t*>(computer), 0, &info, sizeof(info),
                 SHGFI_PIDL | SHGFI_DISPLAYNAME);
  CoTaskMemFree(computer);
  return info.szDisplayName;
}

// Selects the folder `path` ("C:" followed by folder names) in the browser's tree.
bool SelectFolder(HWND browser, const std::vector<std::wstring>& path, const std::string& what) {
  CRemoteTree tree(GetDlgItem(browser, kBrowserTree));
  HTREEITEM item = tree.FindChild(tree.Root(), ComputerFolderName());
  for (const std::wstring& step : path) {
    if (!item) break;
    item = tree.FindChild(item, step == L"C:" ? L"(C:)" : step);
  }
  return Check(item && tree.Select(item), what + ": the folder is selected in the browser");
}

void PressAndWait(HWND browser, int button, const std::string& what) {
  Click(GetDlgItem(browser, button));
  Check(WaitForClosed(browser, 30000), what + ": the browser closes");
  Settle();
}

}  // namespace

DRIVER_SCENARIO(Browse, "browse") {
  const std::wstring picked = std::wstring(kScratch) + L"\\browse\\picked";
  RemoveTree(std::wstring(kScratch) + L"\\browse");
  Check(MakeFolder(picked), "a folder to pick");

  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  HWND field = GetDlgItem(main, kPathField);

  SetText(field, L"D:\\typed\\by hand.txt");
  if (HWND browser = OpenBrowser(program, main, "cancel")) {
    Check(IsWindowEnabled(main), "cancel: the main window stays enabled");
    Screenshot("folder-browser", ScreenRect(browser));
    PressAndWait(browser, IDCANCEL, "cancel");
    CheckText(TextOf(field), L"D:\\typed\\by hand.txt", "cancel keeps the typed text");
  }

  if (HWND browser = OpenBrowser(program, main, "a folder")) {
    if (SelectFolder(browser, {L"C:", L"quorvin-gui", L"browse", L"picked"}, "a folder")) {
      PressAndWait(browser, IDOK, "a folder");
      CheckText(TextOf(field), picked + L"\\ActiveInfo.txt", "a folder: the path field");
    }
  }

  // The chosen path is the one generated to.
  Click(GetDlgItem(main, kGenerateButton));
  ExpectMessage(program, main, kSuccessMessage, "generate into the chosen folder");
  Check(FileExists(picked + L"\\ActiveInfo.txt"), "the file is in the chosen folder");

  if (HWND browser = OpenBrowser(program, main, "a drive root")) {
    if (SelectFolder(browser, {L"C:"}, "a drive root")) {
      PressAndWait(browser, IDOK, "a drive root");
      CheckText(TextOf(field), L"C:\\\\ActiveInfo.txt", "a drive root: two backslashes");
    }
  }

  // Two browsers at once: each writes the field when it closes with a choice.
  HWND first = OpenBrowser(program, main, "first of two");
  HWND second = first ? OpenBrowser(program, main, "second of two") : nullptr;
  if (first && second) {
    Check(first != second, "two browsers are open at once");
    if (SelectFolder(second, {L"C:", L"quorvin-gui", L"browse"}, "second of two")) {
      PressAndWait(second, IDOK, "second of two");
      CheckText(TextOf(field), std::wstring(kScratch) + L"\\browse\\ActiveInfo.txt",
                "second of two: the path field");
    }
    if (SelectFolder(first, {L"C:", L"quorvin-gui", L"browse", L"picked"}, "first of two")) {
      PressAndWait(first, IDOK, "first of two");
      CheckText(TextOf(field), picked + L"\\ActiveInfo.txt", "first of two: the path field");
    }
  }

  PressKey(field, VK_ESCAPE);
  ExpectExit(program, "Escape");
}
