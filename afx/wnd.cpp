/*
 * Implements CWnd's helpers and message dispatch. OnWndMsg finds a message-map entry and records
 * the message as the current one while the handler runs, so Default() passes that same message to
 * DefWindowProc; the base handlers just call Default. Child and system-menu wrappers are cached
 * per window until ForgetHandles drops them.
 */
#include "afx/wnd.h"

#include "afx/app.h"
#include "afx/dialog.h"

CWnd::~CWnd() {
  // The application must not go on naming a main window that is gone.
  CWinApp* app = AfxGetApp();
  if (app && app->m_pMainWnd == this) app->m_pMainWnd = nullptr;
}

CWnd* CWnd::GetDlgItem(int id) const {
  HWND child = ::GetDlgItem(m_hWnd, id);
  if (!child) return nullptr;
  // The map's operator[] creates an empty slot on first lookup, so each child handle gets one
  // wrapper and repeated calls return the same pointer; the map is mutable so this const method
  // can fill it.
  std::unique_ptr<CWnd>& wrapper = m_children[child];
  if (!wrapper) wrapper.reset(new CWnd(child));
  return wrapper.get();
}

void CWnd::SetFont(CFont* font, BOOL redraw) {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font->GetSafeHandle()), redraw);
}

HICON CWnd::SetIcon(HICON icon, BOOL bigIcon) {
  return reinterpret_cast<HICON>(
      SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

CMenu* CWnd::GetSystemMenu(BOOL revert) {
  m_systemMenu.m_hMenu = ::GetSystemMenu(m_hWnd, revert);
  return m_systemMenu.m_hMenu ? &m_systemMenu : nullptr;
}

void CWnd::CenterWindow() {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  RECT area;
  if (owner && ::IsWindowVisible(owner) && !::IsIconic(owner)) {
    ::GetWindowRect(owner, &area);
  } else {
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof(monitor);
    ::GetMonitorInfoW(::MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTOPRIMARY), &monitor);
    area = monitor.rcWork;
  }
  RECT window;
  ::GetWindowRect(m_hWnd, &window);
  int width = window.right - window.left, height = window.bottom - window.top;
  // A 1920-wide area at left 0 and a 400-wide window give x = 760; a window wider than the area
  // gets x left of the area's edge.
  int x = area.left + (area.right - area.left - width) / 2;
  int y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int CWnd::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) {
  if (!caption) caption = AfxGetAppName();
  return ::MessageBoxW(m_hWnd, text, caption, type);
}

BOOL CWnd::UpdateData(BOOL saveAndValidate) {
  CDataExchange exchange(this, saveAndValidate);
  DoDataExchange(&exchange);
  // Always TRUE, whatever the exchange does.
  return TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnPaint() { Default(); }
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT) { return reinterpret_cast<HBRUSH>(Default()); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnSysColorChange() { Default(); }
LRESULT CWnd::OnThemeChanged() { return Default(); }

LRESULT CWnd::Default() {
  return DefWindowProc(m_currentMsg.message, m_currentMsg.wParam, m_currentMsg.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const AFX_MSGMAP_ENTRY* entry = message == WM_COMMAND
                                      ? FindMessageEntry(message, HIWORD(wParam), LOWORD(wParam))
                                      : FindMessageEntry(message, 0, 0);
  if (!entry) {
    // Commands this window has no handler for are the application's (ID_HELP).
    CWinApp* app = AfxGetApp();
    // Only commands fall through to the application, and a command it takes returns 0.
    if (message == WM_COMMAND && app && app->OnCmdMsg(LOWORD(wParam), HIWORD(wParam))) {
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  // The previous message is saved and restored so that a handler which causes a nested message
  // still finds its own message in Default().
  AfxMessage saved = m_currentMsg;
  m_currentMsg = {message, wParam, lParam};
  *result = entry->pfn(this, m_currentMsg);
  m_currentMsg = saved;
  return TRUE;
}

// Cached wrappers would otherwise keep naming handles of a destroyed window.
void CWnd::ForgetHandles() {
  m_children.clear();
  m_systemMenu.m_hMenu = nullptr;
  m_hWnd = nullptr;
}
