#include "app/quorvin_app.h"

// gdiplus.h needs objidl.h's types first.
// clang-format off
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

#include "app/quorvin_dlg.h"

BEGIN_MESSAGE_MAP(CQuorvinApp, CWinApp)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CQuorvinApp::CQuorvinApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }

CQuorvinApp theApp;

BOOL CQuorvinApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {};
  controls.dwSize = sizeof(controls);
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);

  CWinApp::InitInstance();

  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);

  AfxEnableControlContainer();
  CShellManager* shellManager = new CShellManager;
  CMFCVisualManager::SetDefaultManager(RUNTIME_CLASS(CMFCVisualManagerWindows));
  // Settings would live under this key; the program keeps none.
  SetRegistryKey(L"应用程序向导生成的本地应用程序");

  CQuorvinDlg dlg;
  m_pMainWnd = &dlg;
  dlg.DoModal();

  delete shellManager;
  return FALSE;
}

int CQuorvinApp::ExitInstance() {
  // A start-up that failed left no token, and there is nothing to shut down.
  if (m_gdiplusToken) Gdiplus::GdiplusShutdown(m_gdiplusToken);
  return CWinApp::ExitInstance();
}
