// The About box of the main window's system menu.
#pragma once

#include "afx/afx.h"

class CAboutDlg : public CDialogEx {
 public:
  CAboutDlg();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;

  DECLARE_MESSAGE_MAP()
};
