/*
 * Helpers that let the window tests drive another process's UI. CProgram owns the started
 * program's handles and ends it forcibly on destruction. The dialog finders enumerate top-level
 * #32770 windows of one process and poll every 100 ms until a timeout. Text, class and child
 * readers feed ReadMessageBox, and input is posted rather than sent. CRemoteTree reads a tree view
 * in another process by placing a TVITEMW in memory allocated there, sending TVM_GETITEMW and
 * reading the label back.
 */
#include "ui_driver.h"

#include <algorithm>

CProgram::~CProgram() {
  // A null process handle means Start never succeeded, so there is nothing to end or close.
  if (!m_info.hProcess) return;
  // A program still running is ended with exit code 99, then given up to 5 s to finish before its
  // handles are closed.
  if (IsRunning()) {
    ::TerminateProcess(m_info.hProcess, 99);
    ::WaitForSingleObject(m_info.hProcess, 5000);
  }
  ::CloseHandle(m_info.hProcess);
  ::CloseHandle(m_info.hThread);
}

bool CProgram::Start(const std::wstring& exe, const std::wstring& arguments,
                     const wchar_t* folder) {
  // The executable is quoted so a path with spaces stays one argument: C:\a b\q.exe with "-x"
  // gives "C:\a b\q.exe" -x, quotes included. CreateProcessW may write into the command line,
  // hence the mutable buffer.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  return ::CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder,
                          &startup, &m_info) != 0;
}

bool CProgram::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
  // On a timeout or a failed wait this returns false and leaves *exitCode untouched.
  if (::WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
  return ::GetExitCodeProcess(m_info.hProcess, exitCode) != 0;
}

// A zero-timeout wait reports WAIT_TIMEOUT only while the process is unsignalled, that is, still
// running.
bool CProgram::IsRunning() { return ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT; }

namespace {

// Carries the process id into EnumWindows' callback and the matching windows back out, through its
// LPARAM.
struct DialogSearch {
  DWORD processId;
  std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND window, LPARAM context) {
  DialogSearch* search = reinterpret_cast<DialogSearch*>(context);
  DWORD owner = 0;
  ::GetWindowThreadProcessId(window, &owner);
  // "#32770" is the system dialog class. The callback always returns TRUE, so every top-level
  // window is visited.
  if (owner == search->processId && ::IsWindowVisible(window) && ClassOf(window) == L"#32770") {
    search->found.push_back(window);
  }
  return TRUE;
}

}  // namespace

std::vector<HWND> VisibleDialogs(DWORD processId) {
  DialogSearch search = {processId, {}};
  ::EnumWindows(&CollectDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND WaitForDialog(DWORD processId, const wchar_t* caption, DWORD timeoutMs,
                   const std::vector<HWND>& known) {
  // The unsigned tick difference stays correct across GetTickCount's wraparound. The do-while
  // scans once even when timeoutMs is 0.
  DWORD start = ::GetTickCount();
  do {
    for (HWND dialog : VisibleDialogs(processId)) {
      // Windows in `known` are skipped, so a dialog open before the wait is not mistaken for the
      // new one.
      if (std::find(known.begin(), known.end(), dialog) != known.end()) continue;
      if (!caption || TextOf(dialog) == caption) return dialog;
    }
    ::Sleep(100);
  } while (::GetTickCount() - start < timeoutMs);
  return nullptr;
}

bool WaitForClosed(HWND window, DWORD timeoutMs) {
  DWORD start = ::GetTickCount();
  // A destroyed window fails IsWindow and a hidden one counts as closed, so an already-gone window
  // returns true at once.
  while (::IsWindow(window) && ::IsWindowVisible(window)) {
    if (::GetTickCount() - start >= timeoutMs) return false;
    ::Sleep(100);
  }
  return true;
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  // SMTO_ABORTIFHUNG and the 5 s limit keep a hung target from blocking the test. The marker text
  // makes a failure show up in text checks.
  if (!::SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) {
    return L"<no answer>";
  }
  // One extra character is allocated for the terminator that WM_GETTEXT writes. The count it
  // returns excludes that terminator, and it stays 0 if the second send fails, giving an empty
  // string.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]),
                        SMTO_ABORTIFHUNG, 5000, &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  // Class names longer than 63 characters are cut to fit.
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> ChildrenOf(HWND window) {
  std::vector<HWND> children;
  // GW_CHILD then GW_HWNDNEXT visits only direct children, never grandchildren.
  for (HWND child = ::GetWindow(window, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    children.push_back(child);
  }
  return children;
}

void SetText(HWND window, const std::wstring& text) { ::SetWindowTextW(window, text.c_str()); }

void Click(HWND button) { ::PostMessageW(button, BM_CLICK, 0, 0); }

void PressKey(HWND window, UINT virtualKey) {
  // The lParam carries a repeat count of 1 in bits 0-15 and the scan code from bit 16. The key-up
  // also sets bit 30 (previously down) and bit 31 (being released).
  UINT scan = ::MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC);
  ::PostMessageW(window, WM_KEYDOWN, virtualKey, 1 | (scan << 16));
  ::PostMessageW(window, WM_KEYUP, virtualKey, 1 | (scan << 16) | (3u << 30));
}

void Settle(DWORD ms) { ::Sleep(ms); }

MessageBoxView ReadMessageBox(HWND box) {
  MessageBoxView view;
  view.window = box;
  view.owner = ::GetWindow(box, GW_OWNER);
  view.caption = TextOf(box);
  // Buttons are pushed in child order into both vectors, so buttons[i] and buttonIds[i] describe
  // the same control. Hidden children are ignored.
  for (HWND child : ChildrenOf(box)) {
    if (!::IsWindowVisible(child)) continue;
    std::wstring kind = ClassOf(child);
    if (kind == L"Button") {
      view.buttons.push_back(TextOf(child));
      view.buttonIds.push_back(::GetDlgCtrlID(child));
    } else if (kind == L"Static") {
      LONG style = ::GetWindowLongW(child, GWL_STYLE);
      if ((style & SS_TYPEMASK) == SS_ICON) {
        DWORD_PTR icon = 0;
        ::SendMessageTimeoutW(child, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
        if (icon) view.hasIcon = true;
      } else if (view.text.empty()) {
        view.text = TextOf(child);
      }
    }
  }
  return view;
}

namespace {

// An empty dialog template with the program's dialog font.
struct ProbeTemplate {
  // DLGTEMPLATE is followed by zero words for no menu, the default class and an empty title.
  // DS_SETFONT makes the point size and face follow. cdit stays 0, so there are no controls.
  DLGTEMPLATE header;
  WORD menu, windowClass, title, pointSize;
  wchar_t face[13];
};

// Returns TRUE only for WM_INITDIALOG and FALSE otherwise, so default dialog handling covers
// everything else.
INT_PTR CALLBACK ProbeProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

}  // namespace

RECT DialogUnitsToPixels(const RECT& units) {
  // Dialog templates must be DWORD-aligned. face holds "MS Shell Dlg", 12 characters plus the
  // terminator.
  alignas(4) ProbeTemplate probe = {};
  probe.header.style = WS_POPUP | DS_SETFONT | DS_FIXEDSYS | DS_MODALFRAME;
  probe.header.cx = 100;
  probe.header.cy = 100;
  probe.pointSize = 9;
  wcscpy(probe.face, L"MS Shell Dlg");
  RECT pixels = units;
  // Without WS_VISIBLE the probe is never shown. If it cannot be created, the units come back
  // unchanged as the result.
  HWND dialog = ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr), &probe.header, nullptr,
                                             &ProbeProc, 0);
  if (dialog) {
    ::MapDialogRect(dialog, &pixels);
    ::DestroyWindow(dialog);
  }
  return pixels;
}

std::string Utf8(const std::wstring& text) {
  // A first call sizes the output and a second fills it. The explicit length means no terminator
  // is converted, and empty input yields an empty string.
  int length = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                     nullptr, 0, nullptr, nullptr);
  std::string result(static_cast<size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &result[0], length,
                        nullptr, nullptr);
  return result;
}

std::wstring Wide(const std::string& utf8) {
  int length =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring result(static_cast<size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), &result[0],
                        length);
  return result;
}

int FirstTextLineHeight(HWND window) {
  RECT rect;
  ::GetWindowRect(window, &rect);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The pixels are indexed row by row, width per row, over the window's screen rectangle.
  std::vector<DWORD> pixels = ScreenPixels(rect);
  if (pixels.empty()) return 0;
  auto rowHasInk = [&](int row) {
    for (int x = 0; x < width; ++x) {
      DWORD p = pixels[row * width + x];
      // A pixel is ink when R+G+B < 384, an average below 128. For example, 0x808080 sums to
      // exactly 384 and is not ink.
      if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 128) return true;
    }
    return false;
  };
  int first = 0;
  while (first < height && !rowHasInk(first)) ++first;
  int last = first;
  while (last < height && rowHasInk(last)) ++last;
  // Rows 0-4 light and 5-17 inked give first 5, last 18, height 13. With no ink at all, both end
  // at height and the result is 0.
  return last - first;
}

long RunAndCapture(const std::wstring& commandLine, std::string* output) {
  SECURITY_ATTRIBUTES inherit = {sizeof(inherit), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!::CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
  ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup = {};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = writeEnd;
  startup.hStdError = writeEnd;
  startup.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION info = {};
  // CreateProcessW may modify the command line, so it gets a writable copy.
  std::wstring line = commandLine;
  BOOL started = ::CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                  &startup, &info);
  ::CloseHandle(writeEnd);
  if (!started) {
    ::CloseHandle(readEnd);
    return -1;
  }
  char buffer[4096];
  DWORD got = 0;
  // The pipe is drained before waiting, so a child with more output than the pipe buffer cannot
  // stall. Output is appended to whatever *output already holds.
  while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output->append(buffer, got);
  }
  ::CloseHandle(readEnd);
  ::WaitForSingleObject(info.hProcess, INFINITE);
  DWORD code = 0;
  ::GetExitCodeProcess(info.hProcess, &code);
  ::CloseHandle(info.hProcess);
  ::CloseHandle(info.hThread);
  return static_cast<long>(code);
}

HWND FocusIn(HWND window, DWORD timeoutMs) {
  // The focus comes back to a window a moment after a box it owned is hidden, later on a
  // loaded machine: until then it is still on the box's button, and a key posted there
  // is lost with the box.
  const DWORD thread = ::GetWindowThreadProcessId(window, nullptr);
  const DWORD start = ::GetTickCount();
  do {
    GUITHREADINFO gui = {};
    gui.cbSize = sizeof(gui);
    // IsChild accepts any descendant, not just direct children. Polling every 50 ms lasts until
    // the focus arrives there or the time runs out.
    if (::GetGUIThreadInfo(thread, &gui) && gui.hwndFocus &&
        (gui.hwndFocus == window || ::IsChild(window, gui.hwndFocus))) {
      return gui.hwndFocus;
    }
    ::Sleep(50);
  } while (::GetTickCount() - start < timeoutMs);
  return window;
}

namespace {
// Capacity of the remote label buffer in wchar_t: 520 bytes placed right after the TVITEMW.
constexpr size_t kRemoteTextChars = 260;
}

CRemoteTree::CRemoteTree(HWND tree) : m_tree(tree) {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(tree, &processId);
  // Needs rights to allocate, write and read in the tree's process. If opening or allocating
  // fails, m_remote stays null and Label returns empty. Root, Select and expansion still work
  // because they pass no pointers.
  m_process =
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
  if (m_process) {
    m_remote = ::VirtualAllocEx(m_process, nullptr, sizeof(TVITEMW) + kRemoteTextChars * 2,
                                MEM_COMMIT, PAGE_READWRITE);
  }
}

CRemoteTree::~CRemoteTree() {
  if (m_remote) ::VirtualFreeEx(m_process, m_remote, 0, MEM_RELEASE);
  if (m_process) ::CloseHandle(m_process);
}

HTREEITEM CRemoteTree::Root() const {
  return reinterpret_cast<HTREEITEM>(::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
}

std::wstring CRemoteTree::Label(HTREEITEM item) const {
  if (!m_remote) return L"";
  TVITEMW request = {};
  request.mask = TVIF_TEXT | TVIF_HANDLE;
  request.hItem = item;
  // The tree dereferences the item and pszText in its own process, so pszText must point into the
  // remote block right after the struct.
  request.pszText = reinterpret_cast<wchar_t*>(static_cast<char*>(m_remote) + sizeof(TVITEMW));
  request.cchTextMax = static_cast<int>(kRemoteTextChars);
  wchar_t text[kRemoteTextChars] = {};
  SIZE_T moved = 0;
  ::WriteProcessMemory(m_process, m_remote, &request, sizeof(request), &moved);
  ::WriteProcessMemory(m_process, request.pszText, text, sizeof(text), &moved);
  if (!::SendMessageW(m_tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(m_remote))) return L"";
  ::ReadProcessMemory(m_process, request.pszText, text, sizeof(text) - 2, &moved);
  return text;
}

std::vector<std::wstring> CRemoteTree::ChildLabels(HTREEITEM parent) const {
  ::SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  std::vector<std::wstring> labels;
  for (LRESULT child =
           ::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent));
       child; child = ::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, child)) {
    labels.push_back(Label(reinterpret_cast<HTREEITEM>(child)));
  }
  return labels;
}

HTREEITEM CRemoteTree::FindChild(HTREEITEM parent, const std::wstring& part) const {
  ::SendMessageW(m_tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  for (LRESULT child =
           ::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent));
       child; child = ::SendMessageW(m_tree, TVM_GETNEXTITEM, TVGN_NEXT, child)) {
    HTREEITEM item = reinterpret_cast<HTREEITEM>(child);
    // A case-sensitive substring match; the first match in sibling order wins.
    if (Label(item).find(part) != std::wstring::npos) return item;
  }
  return nullptr;
}

bool CRemoteTree::Select(HTREEITEM item) const {
  // TVGN_CARET makes the item the selection, and the tree notifies its parent as it does for a
  // click.
  return ::SendMessageW(m_tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)) != 0;
}

COLORREF ScreenColour(int x, int y) {
  // The null-window DC covers the whole screen. GetPixel returns CLR_INVALID for a point outside
  // it.
  HDC screen = ::GetDC(nullptr);
  COLORREF colour = ::GetPixel(screen, x, y);
  ::ReleaseDC(nullptr, screen);
  return colour;
}
