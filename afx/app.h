// The application object: one per program, constructed by static initialisation and
// run by the entry point (entry.cpp) like the platform does: InitInstance, then the
// message loop only if it returned TRUE, then ExitInstance, whose result is the exit code.
#pragma once

#include <windows.h>

#include <string>

#include "afx/cmd_target.h"

class CWnd;

#define ID_HELP 0xE146
#define AFX_RESTART_MANAGER_SUPPORT_RESTART 0x01

// A thread with a message loop and the window that stands for it.
class CWinThread : public CCmdTarget {
 public:
  // What a derived application overrides.
  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance() { return 0; }
  // The message loop until WM_QUIT, then ExitInstance.
  virtual int Run();

  CWnd* m_pMainWnd = nullptr;
};

class CWinApp : public CWinThread {
 public:
  // Without a name the application is named after its executable file.
  explicit CWinApp(const wchar_t* appName = nullptr);
  ~CWinApp() override;

  // The base registers the process with the Restart Manager when
  // m_dwRestartManagerSupportFlags asks for restart support.
  BOOL InitInstance() override;
  int ExitInstance() override;

  // Program icon resource `id` (system size), null when there is none.
  HICON LoadIcon(UINT id) const;
  // Where settings would be kept (HKCU\Software\<key>\<application>). The program
  // keeps none, so the name is not even recorded.
  void SetRegistryKey(const wchar_t*) {}

  const wchar_t* m_pszAppName = nullptr;
  DWORD m_dwRestartManagerSupportFlags = 0;

 protected:
  // The default help handling, for an ID_HELP entry in the application's map: the
  // program has no help content, so it shows nothing.
  void OnHelp() {}

 private:
  friend int AfxWinMain();
  std::wstring m_appName;
};

CWinApp* AfxGetApp();
const wchar_t* AfxGetAppName();
HINSTANCE AfxGetResourceHandle();
// The dialogs hold no ActiveX controls; kept so that start-up reads as on the platform.
inline void AfxEnableControlContainer() {}
// The platform's entry code, called by wWinMain.
int AfxWinMain();
