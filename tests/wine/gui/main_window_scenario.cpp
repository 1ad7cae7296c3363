// The main window as it opens: caption, styles, size, controls, texts, fonts, focus.
#include "quorvin_under_test.h"

namespace {

struct ExpectedControl {
  int id;
  const wchar_t* kind;
  DWORD style;
  RECT units;  // x, y, width, height in dialog units
  const wchar_t* text;
};

// Template order, which is also the z order of the children.
const ExpectedControl kControls[] = {
    {1000, L"Edit", 0x50810080, {17, 122, 241, 14}, L"C:\\Vandrel\\ActiveInfo.txt"},
    {1002, L"Button", 0x50010000, {124, 144, 43, 17}, L"生成文件"},
    {1003,
     L"Static",
     0x50020000,
     {17, 46, 259, 17},
     L"1.激活信息文件是设备授权的唯一凭证，用于生成离线授权文件；"},
    {1004, L"Button", 0x50010000, {258, 122, 17, 14}, L"..."},
    {1005,
     L"Static",
     0x50020000,
     {17, 72, 259, 17},
     L"2.在开发者中心上传激活信息文件生成SDK激活所需的授权文件；"},
    {-1, L"Static", 0x50020000, {17, 109, 101, 12}, L"文件路径（默认文件名）"},
    {-1, L"Static", 0x5000000E, {205, 0, 86, 27}, nullptr},
};

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Describe(const RECT& r) {
  char text[80];
  snprintf(text, sizeof text, "(%ld,%ld)-(%ld,%ld)", r.left, r.top, r.right, r.bottom);
  return text;
}

}  // namespace

DRIVER_SCENARIO(MainWindow, "main-window") {
  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;

  CheckText(TextOf(main), kMainCaption, "caption");
  // The system adds WS_CLIPSIBLINGS and DS_3DLOOK to every dialog it creates.
  CheckNumber(static_cast<DWORD>(GetWindowLongW(main, GWL_STYLE)) & ~(WS_CLIPSIBLINGS | DS_3DLOOK),
              0x90C800C8, "window style");
  LONG exStyle = GetWindowLongW(main, GWL_EXSTYLE);
  Check(exStyle & WS_EX_APPWINDOW, "WS_EX_APPWINDOW: a taskbar button");
  Check(!(GetWindowLongW(main, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME)),
        "no minimise or maximise box, no sizing border");
  Check(GetWindow(main, GW_OWNER) == nullptr, "no owner");

  RECT client = {};
  GetClientRect(main, &client);
  RECT expected = DialogUnitsToPixels({0, 0, 292, 179});
  Check(SameRect(client, expected), "client area is 292 x 179 dialog units: " + Describe(client) +
                                        " want " + Describe(expected));

  // Centred in the work area: the template's position is 0, 0.
  RECT work = {}, window = ScreenRect(main);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int dx = (window.left + window.right) / 2 - (work.left + work.right) / 2;
  int dy = (window.top + window.bottom) / 2 - (work.top + work.bottom) / 2;
  Check(dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1, "centred in the work area");

  std::vector<HWND> children = ChildrenOf(main);
  CheckNumber(static_cast<long long>(children.size()), 7, "seven controls");
  for (size_t i = 0; i < children.size() && i < 7; ++i) {
    const ExpectedControl& control = kControls[i];
    HWND child = children[i];
    std::string name =
        "control #" + std::to_string(i + 1) + " (" + std::to_string(control.id) + ")";
    CheckNumber(GetDlgCtrlID(child), control.id, name + " id");
    CheckText(ClassOf(child), control.kind, name + " kind");
    DWORD style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
    if (control.id == kPathField) {
      // An edit control in a dialog trades WS_BORDER for the sunken client edge.
      Check(GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, name + " sunken edge");
      style |= WS_BORDER;
    }
    CheckNumber(style, control.style, name + " style");
    RECT rect = ClientRectIn(child, main);
    // The dialog manager converts position and size separately, as here.
    RECT want = DialogUnitsToPixels(control.units);
    want.right += want.left;
    want.bottom += want.top;
    if (control.style == 0x5000000E) {
      // A bitmap picture takes the bitmap's own size from the rectangle's corner.
      want.right = want.left + 150;
      want.bottom = want.top + 47;
    }
    Check(SameRect(rect, want), name + " rectangle " + Describe(rect) + " want " + Describe(want));
    if (control.text) CheckText(TextOf(child), control.text, name + " text");
  }

  // GetDlgItem(-1) must find the label, not the picture: the label comes first.
  HWND label = GetDlgItem(main, -1);
  CheckText(TextOf(label), L"文件路径（默认文件名）", "GetDlgItem(-1) is the path label");

  // The notes and the label are drawn in the 11-point text font, larger than the
  // dialog font that the path field and the buttons keep: on the screen, and as the
  // program's own fonts say.
  int buttonText = FirstTextLineHeight(GetDlgItem(main, kGenerateButton));
  for (int id : {1003, 1005, -1}) {
    int text = FirstTextLineHeight(GetDlgItem(main, id));
    Check(text > buttonText, "control " + std::to_string(id) + " text is " + std::to_string(text) +
                                 " px high, the dialog font's " + std::to_string(buttonText) +
                                 " px");
  }
  HDC screen = GetDC(nullptr);
  const LONG textFontHeight = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 110, 720);
  const LONG dialogFontHeight = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 9, 72);
  ReleaseDC(nullptr, screen);
  for (const ProbedControl& drawn : ProbeDrawnTexts(main)) {
    int id = GetDlgCtrlID(reinterpret_cast<HWND>(drawn.window));
    bool textFont = id == 1003 || id == 1005 || id == -1;
    std::string name = "control " + std::to_string(id) + " font";
    if (textFont) {
      CheckText(drawn.face, L"微软雅黑", name);
      CheckNumber(drawn.fontHeight, textFontHeight, name + " height (11 points)");
    } else {
      CheckNumber(drawn.fontHeight, dialogFontHeight, name + " height: the dialog's 9 points");
    }
  }

  // The dialog paints its ground white: left of the notes and between the controls.
  for (POINT at : {POINT{4, 100}, POINT{client.right / 2, client.bottom - 4}}) {
    ClientToScreen(main, &at);
    CheckNumber(ScreenColour(at.x, at.y), RGB(255, 255, 255),
                "white ground at " + std::to_string(at.x) + "," + std::to_string(at.y));
  }

  GUITHREADINFO gui = {};
  gui.cbSize = sizeof(gui);
  GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &gui);
  Check(gui.hwndFocus == GetDlgItem(main, kPathField), "the path field has the focus");

  // What a person reads: every text whole and in real glyphs, a drawn close box.
  CheckDrawnTexts(main, "main window");
  CheckCloseBoxDrawn(main, "main window");

  Screenshot("main-window", ScreenRect(main));

  PressKey(main, VK_ESCAPE);
  ExpectExit(program, "Escape");
}
