// The application object: prepares the platform, runs the main window modally and
// ends the program when it closes.
#pragma once

#include "afx/afx.h"

class CQuorvinApp : public CWinApp {
 public:
  CQuorvinApp();

  // Runs the main window; always FALSE, so the program ends when the window does.
  BOOL InitInstance() override;
  // Shuts GDI+ down; the base's result is the exit code.
  int ExitInstance() override;

 private:
  ULONG_PTR m_gdiplusToken = 0;

  DECLARE_MESSAGE_MAP()
};

extern CQuorvinApp theApp;
