// The main window: two notes, the path field with its folder browser, and the
// generate button that writes the activation information file.
#pragma once

#include "afx/afx.h"

class CQuorvinDlg : public CDialogEx {
 public:
  explicit CQuorvinDlg(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Font and texts of the notes, the path label and the path field.
  void InitControls();
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnGenerateClicked();
  // White ground everywhere; the notes and the label draw transparently on it.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnBrowseClicked();
  // The folder the user picks, or the empty text when none (cancelled, not a folder
  // of the file system).
  CString BrowseForFolder();

  DECLARE_MESSAGE_MAP()

 private:
  HICON m_hIcon;
  CBrush m_whiteBrush;
  CString m_strFilePath;
};

// Font of the two notes and the path label, for the whole process.
extern CFont g_textFont;
