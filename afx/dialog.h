// Modal dialogs from the program's dialog templates, and their data exchange.
#pragma once

#include "afx/wnd.h"

// One data exchange: from the controls to the members when m_bSaveAndValidate.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
};

// Exchanges the text of control `id` with `value`; no length limit.
void DDX_Text(CDataExchange* pDX, int id, CString& value);

class CDialog : public CWnd {
 public:
  CDialog(UINT templateId, CWnd* parent = nullptr)
      : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

  // Creates the dialog and runs it until EndDialog: the result given to EndDialog, or
  // -1 when the dialog could not be created. Without a parent the application's main
  // window (if it is another window) owns it.
  virtual INT_PTR DoModal();
  void EndDialog(int result) { ::EndDialog(m_hWnd, result); }

 protected:
  // What a derived dialog overrides. OnInitDialog: the base puts the members into the
  // controls; TRUE lets the platform focus the first tab stop.
  virtual BOOL OnInitDialog();
  // IDOK: the base takes the controls into the members, then ends with IDOK.
  virtual void OnOK();
  // IDCANCEL (Escape, the close box): the base ends with IDCANCEL.
  virtual void OnCancel();

  LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DECLARE_MESSAGE_MAP()

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_nIDTemplate;
  CWnd* m_pParentWnd;
  bool m_inDefault = false;  // DefDlgProc is running for the current message
};

// The dialog of the platform's newer controls; on the native look it adds nothing.
class CDialogEx : public CDialog {
 public:
  using CDialog::CDialog;

  DECLARE_MESSAGE_MAP()
};
