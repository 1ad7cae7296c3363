/*
 * Keeps one global application pointer, set by each CWinApp constructor and cleared by its
 * destructor only if it still points there. Run pumps GetMessageW, TranslateMessage and
 * DispatchMessageW, then returns ExitInstance's result as the exit code.
 */
#include "afx/app.h"

#include "afx/wnd.h"

static CWinApp* g_app = nullptr;

CWinApp* AfxGetApp() { return g_app; }
// With no application object, the name is an empty text rather than null.
const wchar_t* AfxGetAppName() { return g_app ? g_app->m_pszAppName : L""; }
HINSTANCE AfxGetResourceHandle() { return ::GetModuleHandleW(nullptr); }

int CWinThread::Run() {
  MSG msg;
  // GetMessageW returns 0 for WM_QUIT and -1 on failure, so the test against > 0 ends the loop in
  // both cases.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return ExitInstance();
}

CWinApp::CWinApp(const wchar_t* appName) {
  if (appName) m_appName = appName;
  // m_pszAppName points into m_appName, so it stays valid only while this object lives.
  m_pszAppName = m_appName.c_str();
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() {
  if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) {
    // No command line: the program takes nothing from one.
    ::RegisterApplicationRestart(nullptr, 0);
  }
  return TRUE;
}

int CWinApp::ExitInstance() { return 0; }

HICON CWinApp::LoadIcon(UINT id) const {
  return ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
}
