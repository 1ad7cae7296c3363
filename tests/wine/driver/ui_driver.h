// Driving another process's windows under wine, for the window tests: start the
// program, find its dialogs and message boxes, read and set control texts, press
// buttons and keys. Everything waits with a timeout rather than sleeping blindly.
#pragma once

// windows.h comes first: commctrl.h takes its types.
// clang-format off
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "screen_pixels.h"
// clang-format on

// The program under test; ended (forcibly, if still running) when destroyed.
class CProgram {
 public:
  CProgram() = default;
  CProgram(const CProgram&) = delete;
  CProgram& operator=(const CProgram&) = delete;
  ~CProgram();

  // Starts `exe` with `arguments` in `folder` (its current directory; null: ours).
  bool Start(const std::wstring& exe, const std::wstring& arguments = L"",
             const wchar_t* folder = nullptr);
  DWORD Id() const { return m_info.dwProcessId; }
  // True with the exit code once the program has ended within `timeoutMs`.
  bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);
  bool IsRunning();

 private:
  PROCESS_INFORMATION m_info = {};
};

// The program's visible dialog windows (class #32770), in z-order.
std::vector<HWND> VisibleDialogs(DWORD processId);
// Waits for a visible dialog of the program with `caption` (any caption when null)
// that is not in `known`; null after `timeoutMs`.
HWND WaitForDialog(DWORD processId, const wchar_t* caption, DWORD timeoutMs,
                   const std::vector<HWND>& known = {});
// Waits until `window` is gone or hidden.
bool WaitForClosed(HWND window, DWORD timeoutMs);

std::wstring TextOf(HWND window);  // WM_GETTEXT, which crosses processes
std::wstring ClassOf(HWND window);
std::vector<HWND> ChildrenOf(HWND window);  // direct children, in z (creation) order
void SetText(HWND window, const std::wstring& text);
// Presses a button; posted, since its handler may sit in a modal loop.
void Click(HWND button);
// A key press (down and up) posted to `window`, as the keyboard would deliver it.
void PressKey(HWND window, UINT virtualKey);
// Lets posted input and paints settle.
void Settle(DWORD ms = 300);

// A message box as the program shows it.
struct MessageBoxView {
  HWND window = nullptr;
  HWND owner = nullptr;
  std::wstring caption;
  std::wstring text;                  // the text control's text
  std::vector<std::wstring> buttons;  // visible buttons' texts
  std::vector<int> buttonIds;
  bool hasIcon = false;  // a visible static showing an icon
};
// Reads `box` (a dialog) as a message box.
MessageBoxView ReadMessageBox(HWND box);

// Dialog units of the template font (9 point "MS Shell Dlg", DS_SHELLFONT) to pixels
// on this system, measured with a dialog of our own.
RECT DialogUnitsToPixels(const RECT& units);

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);

// Height in pixels of the first line of dark (text) pixels that the screen shows
// inside `window`; 0 when none. Fonts of another process cannot be asked for under
// wine (WM_GETFONT is refused across processes), so the text's size is measured.
int FirstTextLineHeight(HWND window);

// Runs a console program to its end, collecting its standard output; its exit code,
// or -1 when it cannot be started.
long RunAndCapture(const std::wstring& commandLine, std::string* output);
// The window that has the keyboard focus in `window`'s thread, once that is `window` or
// one of its children (`window` itself if it is not so within `timeoutMs`).
HWND FocusIn(HWND window, DWORD timeoutMs = 10000);

// A tree view of another process, read through memory lent in that process.
class CRemoteTree {
 public:
  explicit CRemoteTree(HWND tree);
  CRemoteTree(const CRemoteTree&) = delete;
  CRemoteTree& operator=(const CRemoteTree&) = delete;
  ~CRemoteTree();

  HTREEITEM Root() const;
  // Expands `parent` and returns the first child whose label contains `part`; null
  // when none does.
  HTREEITEM FindChild(HTREEITEM parent, const std::wstring& part) const;
  std::wstring Label(HTREEITEM item) const;
  std::vector<std::wstring> ChildLabels(HTREEITEM parent) const;
  // Makes `item` the selection, as a click would.
  bool Select(HTREEITEM item) const;

 private:
  HWND m_tree;
  HANDLE m_process = nullptr;
  void* m_remote = nullptr;  // a TVITEMW followed by room for its text
};
// The colour the screen shows at (x, y).
COLORREF ScreenColour(int x, int y);
