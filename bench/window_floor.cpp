// The floor of Quorvin.exe's start: every step the window must take before it is shown, each
// in its cheapest form with the platform alone, for bench/window_floor.sh to time beside the
// real program under wine. System32 as the only DLL folder first; common controls v6 (the
// manifest in res/quorvin.rc) and InitCommonControlsEx; COM for the shell's folder browser;
// GDI+ loaded from System32 at run time and started; then the same dialog template (logo
// bitmap included) run modally, whose WM_INITDIALOG adds the About item to the system menu,
// sets both icons (the small one first), the text font on the three statics and the four texts,
// names the two controls for screen readers, makes the white brush, asks whether high contrast is
// on and centres the dialog on the work area. Closing it undoes all of that again.
// clang-format off
#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <oleacc.h>
// clang-format on

#include <initializer_list>

#include "res/resource.h"

namespace {

// oleacc's annotation service and the name property, as the window spells them.
const CLSID kClsidAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const IID kIidAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const MSAAPROPID kPropIdAccName = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

struct FloorWindow {
  HICON icon = nullptr;
  HFONT font = nullptr;
  HBRUSH white = nullptr;
  IAccPropServices* names = nullptr;
  bool highContrast = false;
};
FloorWindow g_floor;

void InitFloorDialog(HWND dialog) {
  if (HMENU systemMenu = GetSystemMenu(dialog, FALSE)) {
    wchar_t about[64] = {};
    if (LoadStringW(GetModuleHandleW(nullptr), IDS_ABOUTBOX, about, 64) > 0) {
      AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
      AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, about);
    }
  }
  g_floor.icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(g_floor.icon));
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(g_floor.icon));

  HDC screen = GetDC(nullptr);
  LOGFONTW face = {};
  face.lfCharSet = DEFAULT_CHARSET;
  face.lfHeight = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 110, 720);
  lstrcpynW(face.lfFaceName, L"微软雅黑", LF_FACESIZE);
  ReleaseDC(nullptr, screen);
  g_floor.font = CreateFontIndirectW(&face);
  for (int id : {IDC_STATIC_NOTE1, IDC_STATIC_NOTE2, IDC_STATIC}) {
    SendDlgItemMessageW(dialog, id, WM_SETFONT, reinterpret_cast<WPARAM>(g_floor.font), TRUE);
  }
  SetDlgItemTextW(dialog, IDC_STATIC_NOTE1,
                  L"1.激活信息文件是设备授权的唯一凭证，用于生成离线授权文件；");
  SetDlgItemTextW(dialog, IDC_STATIC_NOTE2,
                  L"2.在开发者中心上传激活信息文件生成SDK激活所需的授权文件；");
  SetDlgItemTextW(dialog, IDC_STATIC, L"文件路径（默认文件名）");
  SetDlgItemTextW(dialog, IDC_EDIT_PATH, L"C:\\Vandrel\\ActiveInfo.txt");

  if (SUCCEEDED(CoCreateInstance(kClsidAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                 kIidAccPropServices, reinterpret_cast<void**>(&g_floor.names)))) {
    g_floor.names->SetHwndPropStr(GetDlgItem(dialog, IDC_EDIT_PATH), OBJID_CLIENT, CHILDID_SELF,
                                  kPropIdAccName, L"文件路径（默认文件名）");
    g_floor.names->SetHwndPropStr(GetDlgItem(dialog, IDC_BUTTON_BROWSE), OBJID_CLIENT, CHILDID_SELF,
                                  kPropIdAccName, L"选择保存文件夹");
  }
  g_floor.white = CreateSolidBrush(RGB(255, 255, 255));
  HIGHCONTRASTW contrast = {sizeof contrast, 0, nullptr};
  g_floor.highContrast =
      SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof contrast, &contrast, 0) &&
      (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;

  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(dialog, MONITOR_DEFAULTTOPRIMARY), &monitor);
  RECT window;
  GetWindowRect(dialog, &window);
  const RECT& area = monitor.rcWork;
  SetWindowPos(dialog, nullptr,
               area.left + (area.right - area.left - (window.right - window.left)) / 2,
               area.top + (area.bottom - area.top - (window.bottom - window.top)) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK FloorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitFloorDialog(dialog);
      return TRUE;
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      if (g_floor.highContrast) return FALSE;
      if (message == WM_CTLCOLORSTATIC) SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      return reinterpret_cast<INT_PTR>(g_floor.white);
    case WM_CLOSE:
      EndDialog(dialog, IDCANCEL);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDOK) EndDialog(dialog, LOWORD(wParam));
      return TRUE;
    case WM_DESTROY:
      if (g_floor.names) {
        MSAAPROPID name = kPropIdAccName;
        for (int id : {IDC_EDIT_PATH, IDC_BUTTON_BROWSE}) {
          g_floor.names->ClearHwndProps(GetDlgItem(dialog, id), OBJID_CLIENT, CHILDID_SELF, &name,
                                        1);
        }
        g_floor.names->Release();
        g_floor.names = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

using GdiplusStartupCall = Gdiplus::Status(WINAPI*)(ULONG_PTR*, const Gdiplus::GdiplusStartupInput*,
                                                    Gdiplus::GdiplusStartupOutput*);
using GdiplusShutdownCall = void(WINAPI*)(ULONG_PTR);

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  const bool com =
      SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  HMODULE gdiplus = LoadLibraryExW(L"gdiplus.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  auto startup = reinterpret_cast<GdiplusStartupCall>(
      reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdiplusStartup")));
  auto shutdown = reinterpret_cast<GdiplusShutdownCall>(
      reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdiplusShutdown")));
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartupInput input;
  if (startup) startup(&token, &input, nullptr);
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_MAIN_DIALOG), nullptr, FloorDialogProc, 0);
  if (token && shutdown) shutdown(token);
  if (com) CoUninitialize();
  if (g_floor.font) DeleteObject(g_floor.font);
  if (g_floor.white) DeleteObject(g_floor.white);
  return 0;
}
