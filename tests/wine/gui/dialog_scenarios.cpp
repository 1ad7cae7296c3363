// The About box from the system menu, and the ways the main window ends.
#include "quorvin_under_test.h"

namespace {

// Opens the About box with system command `command`, checks it, and closes it with
// `key` (0: its OK button).
void CheckAboutBox(const CProgram& program, HWND main, WPARAM command, UINT key,
                   const std::string& what, const std::string& shot) {
  PostMessageW(main, WM_SYSCOMMAND, command, 0);
  HWND about = WaitForDialog(program.Id(), kAboutCaption, 60000, {main});
  if (!Check(about != nullptr, what + ": the About box opens")) return;
  Settle();
  Check(GetWindow(about, GW_OWNER) == main, what + ": owned by the main window");
  Check(!IsWindowEnabled(main), what + ": the main window is disabled meanwhile");
  RECT box = ScreenRect(about), owner = ScreenRect(main);
  int dx = (box.left + box.right) / 2 - (owner.left + owner.right) / 2;
  int dy = (box.top + box.bottom) / 2 - (owner.top + owner.bottom) / 2;
  Check(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1, what + ": centred over the main window");
  CheckNumber(static_cast<DWORD>(GetWindowLongW(about, GWL_STYLE)) & ~(WS_CLIPSIBLINGS | DS_3DLOOK),
              0x80C800C8 | WS_VISIBLE, what + ": style 0x80C800C8, shown");

  std::vector<HWND> children = ChildrenOf(about);
  if (CheckNumber(static_cast<long long>(children.size()), 2, what + ": two controls")) {
    CheckText(ClassOf(children[0]), L"Static", what + ": the icon control");
    CheckNumber(GetWindowLongW(children[0], GWL_STYLE) & SS_TYPEMASK, SS_ICON, what + ": SS_ICON");
    // The icon is drawn at the system's icon size from the control's corner.
    RECT icon = ScreenRect(children[0]);
    CheckNumber(icon.right - icon.left, GetSystemMetrics(SM_CXICON), what + ": icon width");
    CheckNumber(GetDlgCtrlID(children[1]), IDOK, what + ": the button is IDOK");
    CheckText(TextOf(children[1]), L"确定", what + ": button text");
    CheckNumber(GetWindowLongW(children[1], GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON,
                what + ": the default button");
  }
  if (!shot.empty()) {
    CheckDrawnTexts(about, what + ": About box");
    Screenshot(shot, ScreenRect(about));
  }

  if (key) {
    PressKey(FocusIn(about), key);
  } else {
    Click(GetDlgItem(about, IDOK));
  }
  Check(WaitForClosed(about, 30000), what + ": it closes");
  Settle();
  Check(IsWindowVisible(main) && IsWindowEnabled(main), what + ": the main window goes on");
}

}  // namespace

DRIVER_SCENARIO(About, "about") {
  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  struct Case {
    WPARAM command;
    UINT key;
    const char* what;
  } const cases[] = {
      {0x0010, VK_RETURN, "command 0x0010, Enter"},
      {0x0013, VK_ESCAPE, "command 0x0013 (low bits set), Escape"},
      {0x001F, 0, "command 0x001F, the OK button"},
  };
  bool first = true;
  for (const Case& c : cases) {
    CheckAboutBox(program, main, c.command, c.key, c.what, first ? "about-box" : "");
    first = false;
  }

  // The system menu ends with the separator and the About item: open it with
  // Alt+Space, go up from the first item to the last one, press Enter. (Wine adds an
  // "About Wine" item of its own with the same mnemonic, so A alone does not choose.)
  PostMessageW(main, WM_SYSCOMMAND, SC_KEYMENU, L' ');
  Settle(800);
  Screenshot("system-menu", [&] {
    RECT area = ScreenRect(main);
    area.bottom = area.top + 300 < area.bottom ? area.bottom : area.top + 300;
    return area;
  }());
  PressKey(main, VK_UP);
  PressKey(main, VK_RETURN);
  HWND about = WaitForDialog(program.Id(), kAboutCaption, 60000, {main});
  Check(about != nullptr, "the system menu's last item opens the About box");
  if (about) {
    PressKey(FocusIn(about), VK_ESCAPE);
    Check(WaitForClosed(about, 30000), "and Escape closes it");
  }

  // The key goes where the focus is once it is back in the main window (FocusIn waits).
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape");
}

DRIVER_SCENARIO(Ending, "ending") {
  struct Case {
    const char* what;
    void (*end)(HWND main);
  } const cases[] = {
      {"Enter in the path field",
       [](HWND main) { PressKey(GetDlgItem(main, kPathField), VK_RETURN); }},
      {"Escape", [](HWND main) { PressKey(GetDlgItem(main, kPathField), VK_ESCAPE); }},
      {"the close box", [](HWND main) { PostMessageW(main, WM_SYSCOMMAND, SC_CLOSE, 0); }},
  };
  const std::wstring folder = std::wstring(kScratch) + L"\\ending";
  for (const Case& c : cases) {
    RemoveTree(folder);
    RemoveFile(kDefaultPath);
    CProgram program;
    HWND main = StartQuorvin(program);
    if (!main) return;
    HWND field = GetDlgItem(main, kPathField);
    SetText(field, folder + L"\\ActiveInfo.txt");
    // F1 asks for help, which the program has none of: nothing happens.
    PressKey(field, VK_F1);
    Settle(500);
    Check(VisibleDialogs(program.Id()).size() == 1 && IsWindowEnabled(main),
          std::string(c.what) + ": F1 opens nothing and the window goes on");
    c.end(main);
    ExpectExit(program, c.what);
    Check(!FileExists(folder) && !FileExists(kDefaultPath),
          std::string(c.what) + ": nothing was generated");
  }
}

// The keyboard alone: Tab goes from the path field to the generate button, then to the
// browse button and back to the field, whatever the order the notes and label sit in;
// Enter on the focused generate button generates; Enter in the field and Escape anywhere
// end the window as before.
DRIVER_SCENARIO(Keyboard, "keyboard") {
  struct Case {
    const char* what;
    int endOn;  // the control focused when the window is ended
    UINT key;
  } const cases[] = {
      {"Enter in the path field", kPathField, VK_RETURN},
      {"Escape on the browse button", kBrowseButton, VK_ESCAPE},
  };
  const std::wstring file = std::wstring(kScratch) + L"\\keyboard\\ActiveInfo.txt";
  for (const Case& c : cases) {
    RemoveFile(file);
    CProgram program;
    HWND main = StartQuorvin(program);
    if (!main) return;
    SetText(GetDlgItem(main, kPathField), file);
    auto focusAfterTab = [&](int expected, const std::string& what) {
      PressKey(FocusIn(main), VK_TAB);
      Settle(200);
      CheckNumber(GetDlgCtrlID(FocusIn(main)), expected, std::string(c.what) + ": " + what);
    };
    CheckNumber(GetDlgCtrlID(FocusIn(main)), kPathField,
                std::string(c.what) + ": the path field has the focus at start");
    focusAfterTab(kGenerateButton, "Tab from the path field reaches the generate button");
    PressKey(FocusIn(main), VK_RETURN);
    ExpectMessage(program, main, kSuccessMessage,
                  std::string(c.what) + ": Enter on the generate button generates");
    ExpectNoFurtherBox(program, main, std::string(c.what) + ": a plain address");
    Check(FileExists(file), std::string(c.what) + ": the file is written");
    for (DWORD start = GetTickCount(); GetTickCount() - start < 5000; Settle(100)) {
      if (GetDlgCtrlID(FocusIn(main)) == kGenerateButton) break;
    }
    focusAfterTab(kBrowseButton, "Tab from the generate button reaches the browse button");
    focusAfterTab(kPathField, "Tab from the browse button returns to the path field");
    if (c.endOn == kBrowseButton) {
      focusAfterTab(kGenerateButton, "Tab again");
      focusAfterTab(kBrowseButton, "and again");
    }
    PressKey(FocusIn(main), c.key);
    ExpectExit(program, c.what);
  }
}
