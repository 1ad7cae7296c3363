// CWnd: one window handle and the message map that handles its messages.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

#include "afx/cmd_target.h"
#include "afx/cstring.h"
#include "afx/gdi.h"
#include "afx/menu.h"

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  // Wraps a window for the time of one call (a handler's argument); never destroys it.
  explicit CWnd(HWND hwnd) : m_hWnd(hwnd) {}
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  ~CWnd() override;

  HWND GetSafeHwnd() const { return m_hWnd; }

  // Child control `id` (the first in creation order when several share it), wrapped
  // by an object this window keeps until it is destroyed; null when there is none.
  CWnd* GetDlgItem(int id) const;
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  void SetDlgItemText(int id, const wchar_t* text) { ::SetDlgItemTextW(m_hWnd, id, text); }
  void SetFont(CFont* font, BOOL redraw = TRUE);
  HICON SetIcon(HICON icon, BOOL bigIcon);
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
  }
  // The window menu, wrapped by this window; null when the window has none.
  CMenu* GetSystemMenu(BOOL revert);
  // Centres over the owner, else over the work area of the screen.
  void CenterWindow();
  // A modal message box owned by this window; the caption defaults to the
  // application's name.
  int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK);

  // Data exchange between the controls and the members (DoDataExchange).
  virtual BOOL UpdateData(BOOL saveAndValidate = TRUE);
  virtual void DoDataExchange(class CDataExchange* pDX);

  HWND m_hWnd = nullptr;

 protected:
  // Base handlers: the platform's default processing of the current message.
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnDestroy();
  void OnSysColorChange();
  LRESULT OnThemeChanged();

  // Default processing of the message being dispatched.
  LRESULT Default();

  // Runs this window's handler of a message: map entries first, then commands that
  // no entry takes go to the application. FALSE when nothing handled it.
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  // The platform's own processing, for Default().
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Forgets the wrapped children and menu once the window is gone.
  void ForgetHandles();

 private:
  AfxMessage m_currentMsg = {0, 0, 0};
  CMenu m_systemMenu;
  mutable std::map<HWND, std::unique_ptr<CWnd>> m_children;
};
