/*
 * Runs modal dialogs through DialogBoxParamW with one shared procedure. It finds the CDialog
 * through DWLP_USER, handles WM_INITDIALOG itself and passes other messages to OnWndMsg. DDX_Text
 * moves control text in or out depending on m_bSaveAndValidate. OnInitDialog fills the controls,
 * and OnOK ends with IDOK only when UpdateData(TRUE) succeeds.
 */
#include "afx/dialog.h"

#include <string>

#include "afx/app.h"

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  HWND control = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
  if (!pDX->m_bSaveAndValidate) {
    ::SetWindowTextW(control, value);
    return;
  }
  // The buffer allows for the terminator. If the text shrank between the two calls, the resize
  // keeps only what GetWindowTextW wrote, and a failed read leaves the value empty.
  std::wstring text(static_cast<size_t>(::GetWindowTextLengthW(control)) + 1, L'\0');
  int length = ::GetWindowTextW(control, &text[0], static_cast<int>(text.size()));
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  value = text.c_str();
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CDialogEx, CDialog)
END_MESSAGE_MAP()

INT_PTR CDialog::DoModal() {
  HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
  CWinApp* app = AfxGetApp();
  // Without a parent, the main window owns the dialog, unless this dialog is itself the main
  // window.
  if (!owner && app && app->m_pMainWnd && app->m_pMainWnd != this) {
    owner = app->m_pMainWnd->m_hWnd;
  }
  return ::DialogBoxParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(m_nIDTemplate), owner,
                           &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // DefDlgProc first calls this dialog's procedure again; m_inDefault makes that
  // call decline, so the platform's own handling runs.
  m_inDefault = true;
  LRESULT result = ::DefDlgProcW(m_hWnd, message, wParam, lParam);
  m_inDefault = false;
  return result;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CDialog* self;
  if (message == WM_INITDIALOG) {
    // WM_INITDIALOG carries the pointer passed to DialogBoxParamW. Storing it in DWLP_USER lets
    // every later message find the object.
    self = reinterpret_cast<CDialog*>(lParam);
    self->m_hWnd = hwnd;
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
  } else {
    self = reinterpret_cast<CDialog*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  }
  if (!self) return FALSE;  // messages before WM_INITDIALOG
  if (self->m_inDefault) {
    self->m_inDefault = false;
    return FALSE;
  }
  INT_PTR result = self->HandleMessage(message, wParam, lParam);
  // After WM_NCDESTROY the handle is gone, so the stored pointer is cleared and ForgetHandles
  // runs.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, DWLP_USER, 0);
    self->ForgetHandles();
  }
  return result;
}

// Messages whose result a dialog procedure returns itself instead of DWLP_MSGRESULT.
static bool ReturnsResultDirectly(UINT message) {
  return (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_INITDIALOG || message == WM_QUERYDRAGICON || message == WM_COMPAREITEM ||
         message == WM_VKEYTOITEM || message == WM_CHARTOITEM;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    RECT before;
    ::GetWindowRect(m_hWnd, &before);
    BOOL focusFirst = OnInitDialog();
    // Like the platform: a dialog that OnInitDialog did not move is centred.
    RECT after;
    ::GetWindowRect(m_hWnd, &after);
    if (::EqualRect(&before, &after) && !(::GetWindowLongW(m_hWnd, GWL_STYLE) & WS_CHILD)) {
      CenterWindow();
    }
    return focusFirst;
  }
  LRESULT result = 0;
  // An unhandled message returns FALSE so the default dialog processing runs. A handled one stores
  // its result in DWLP_MSGRESULT and returns TRUE, except the messages ReturnsResultDirectly
  // lists, which return the result itself.
  if (!OnWndMsg(message, wParam, lParam, &result)) return FALSE;
  if (ReturnsResultDirectly(message)) return static_cast<INT_PTR>(result);
  ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, result);
  return TRUE;
}
