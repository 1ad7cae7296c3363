// The text probe: a message hook that the window-test driver sets on the thread of the
// program under test. When the driver posts the probe's message to a dialog, the hook,
// now running in that program, measures the texts of the dialog's static texts and
// push buttons with each control's own font, as the control lays them out, and looks
// for characters that come out as the missing glyph. It also asks every control's name
// as a screen reader would.
// windows.h comes first: oleacc.h takes its types.
// clang-format off
#include <windows.h>
#include <oleacc.h>

#include <cwchar>
#include <vector>

#include "text_probe.h"
// clang-format on

namespace {

// The DrawText format a control lays its text out with, as the system's static and
// button controls choose it; false for controls that draw no text.
bool TextFormat(HWND control, UINT* format, RECT* available) {
  wchar_t kind[32] = {};
  ::GetClassNameW(control, kind, 32);
  LONG style = ::GetWindowLongW(control, GWL_STYLE);
  ::GetClientRect(control, available);
  if (_wcsicmp(kind, L"Static") == 0) {
    switch (style & SS_TYPEMASK) {
      case SS_LEFT:
        *format = DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK;
        break;
      case SS_CENTER:
        *format = DT_CENTER | DT_EXPANDTABS | DT_WORDBREAK;
        break;
      case SS_RIGHT:
        *format = DT_RIGHT | DT_EXPANDTABS | DT_WORDBREAK;
        break;
      case SS_SIMPLE:
        *format = DT_LEFT | DT_SINGLELINE;
        break;
      case SS_LEFTNOWORDWRAP:
        *format = DT_LEFT | DT_EXPANDTABS;
        break;
      default:
        return false;  // pictures, frames, owner-drawn
    }
    if (style & SS_NOPREFIX) *format |= DT_NOPREFIX;
    if (style & SS_CENTERIMAGE) *format |= DT_SINGLELINE | DT_VCENTER;
    if (style & SS_EDITCONTROL) *format |= DT_EDITCONTROL;
    return true;
  }
  if (_wcsicmp(kind, L"Button") == 0) {
    LONG type = style & BS_TYPEMASK;
    if (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON) return false;
    *format = DT_CENTER | DT_VCENTER | ((style & BS_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE);
    // The text goes inside the button's raised frame.
    ::InflateRect(available, -::GetSystemMetrics(SM_CXEDGE), -::GetSystemMetrics(SM_CYEDGE));
    return true;
  }
  return false;
}

// Draws one character in `font` and returns its pixels (one byte each: 1 for ink).
std::vector<unsigned char> Render(HDC dc, const DWORD* bits, int width, int height,
                                  wchar_t character) {
  RECT all = {0, 0, width, height};
  ::FillRect(dc, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::TextOutW(dc, 4, 4, &character, 1);
  ::GdiFlush();
  std::vector<unsigned char> ink(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < ink.size(); ++i) ink[i] = (bits[i] & 0xFFFFFF) != 0xFFFFFF;
  return ink;
}

// Fills `missing` with the characters of `text` that `font` (with the fonts linked
// behind it) draws as it draws a character no font has, or draws as nothing at all.
void FindMissingGlyphs(HFONT font, const wchar_t* text, wchar_t* missing, size_t chars) {
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HGDIOBJ oldFont = ::SelectObject(dc, font);
  TEXTMETRICW metrics = {};
  ::GetTextMetricsW(dc, &metrics);
  int width = 2 * metrics.tmMaxCharWidth + 8, height = metrics.tmHeight + 8;
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = ::SelectObject(dc, bitmap);
  ::SetTextColor(dc, RGB(0, 0, 0));
  ::SetBkMode(dc, TRANSPARENT);
  const DWORD* pixels = static_cast<const DWORD*>(bits);
  // A noncharacter: no font maps it, so it shows the missing glyph.
  std::vector<unsigned char> absent = Render(dc, pixels, width, height, 0xFDD0);
  size_t found = 0;
  for (const wchar_t* c = text; *c && found + 1 < chars; ++c) {
    if (*c == L' ' || *c == L'&') continue;  // blank by design; a mnemonic marker
    std::vector<unsigned char> ink = Render(dc, pixels, width, height, *c);
    bool blank = true;
    for (unsigned char dot : ink) blank = blank && !dot;
    if (blank || ink == absent) missing[found++] = *c;
  }
  missing[found] = L'\0';
  ::SelectObject(dc, oldBitmap);
  ::DeleteObject(bitmap);
  ::SelectObject(dc, oldFont);
  ::DeleteDC(dc);
  ::ReleaseDC(nullptr, screen);
}

void Measure(HWND control, UINT format, const RECT& available, ProbedControl* out) {
  out->window = reinterpret_cast<INT64>(control);
  ::GetWindowTextW(control, out->text, static_cast<int>(kProbeTextChars));
  out->available = available;
  HFONT font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
  if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  LOGFONTW logFont = {};
  ::GetObjectW(font, sizeof(logFont), &logFont);
  out->fontHeight = logFont.lfHeight;
  HDC dc = ::GetDC(control);
  HGDIOBJ old = ::SelectObject(dc, font);
  ::GetTextFaceW(dc, static_cast<int>(kProbeFaceChars), out->face);
  UINT prefix = format & DT_NOPREFIX;
  RECT line = {0, 0, 0, 0};
  ::DrawTextW(dc, out->text, -1, &line, DT_CALCRECT | DT_SINGLELINE | prefix);
  out->oneLine = {line.right - line.left, line.bottom - line.top};
  RECT wrapped = {0, 0, available.right - available.left, 0};
  ::DrawTextW(dc, out->text, -1, &wrapped, DT_CALCRECT | (format & ~DT_VCENTER));
  out->wrapped = {wrapped.right - wrapped.left, wrapped.bottom - wrapped.top};
  ::SelectObject(dc, old);
  ::ReleaseDC(control, dc);
  FindMissingGlyphs(font, out->text, out->missing, kProbeTextChars);
}

// Spelt out: mingw-w64's oleacc and uuid libraries both define IID_IAccessible.
const IID kIidAccessible = {
    0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
const IID kIidAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
// oleacc's annotation service (CLSID_AccPropServices) and the name property.
const CLSID kClsidAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const MSAAPROPID kPropIdAccName = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

void NameOf(HWND control, ProbedName* out) {
  out->window = reinterpret_cast<INT64>(control);
  out->result = E_FAIL;
  IAccessible* accessible = nullptr;
  if (FAILED(::AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), kIidAccessible,
                                          reinterpret_cast<void**>(&accessible)))) {
    return;
  }
  VARIANT self;
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR name = nullptr;
  out->result = accessible->get_accName(self, &name);
  if (name) {
    wcsncpy(out->name, name, kProbeTextChars - 1);
    ::SysFreeString(name);
  }
  accessible->Release();
}

// Annotates a hidden window of the probe's own and takes the name back.
LONG AnnotationResult() {
  IAccPropServices* services = nullptr;
  HRESULT result = ::CoCreateInstance(kClsidAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                      kIidAccPropServices, reinterpret_cast<void**>(&services));
  if (FAILED(result)) return result;
  HWND own = ::CreateWindowW(L"Static", L"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  result = services->SetHwndPropStr(own, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                    kPropIdAccName, L"probe");
  MSAAPROPID name = kPropIdAccName;
  if (SUCCEEDED(result)) {
    services->ClearHwndProps(own, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &name, 1);
  }
  ::DestroyWindow(own);
  services->Release();
  return result;
}

void Report(HWND dialog, LPARAM request) {
  wchar_t memoryName[64], doneName[64];
  ProbeObjectNames(request, memoryName, doneName, 64);
  HANDLE memory = ::OpenFileMappingW(FILE_MAP_WRITE, FALSE, memoryName);
  HANDLE done = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, doneName);
  ProbeResults* results = memory ? static_cast<ProbeResults*>(::MapViewOfFile(
                                       memory, FILE_MAP_WRITE, 0, 0, sizeof(ProbeResults)))
                                 : nullptr;
  if (results) {
    results->count = ::IsWindow(dialog) ? 0 : -1;
    for (HWND child = ::GetWindow(dialog, GW_CHILD);
         child && results->count >= 0 && results->count < static_cast<LONG>(kProbeMaxControls);
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      UINT format = 0;
      RECT available = {};
      if (!TextFormat(child, &format, &available)) continue;
      Measure(child, format, available, &results->controls[results->count++]);
    }
    results->nameCount = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD);
         child && results->count >= 0 && results->nameCount < static_cast<LONG>(kProbeMaxControls);
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      NameOf(child, &results->names[results->nameCount++]);
    }
    results->annotationResult = AnnotationResult();
    ::UnmapViewOfFile(results);
  }
  if (done) ::SetEvent(done);
  if (done) ::CloseHandle(done);
  if (memory) ::CloseHandle(memory);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK
    ProbeGetMessage(int code, WPARAM removal, LPARAM message) {
  static const UINT measure = ::RegisterWindowMessageW(kProbeMessageName);
  const MSG* msg = reinterpret_cast<const MSG*>(message);
  if (code == HC_ACTION && removal == PM_REMOVE && msg->message == measure) {
    Report(reinterpret_cast<HWND>(msg->wParam), msg->lParam);
  }
  return ::CallNextHookEx(nullptr, code, removal, message);
}
