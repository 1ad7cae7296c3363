// The program's entry point: makes System32 the only folder DLLs come from, names the
// application after its executable, then runs it. F1 in a dialog (no Shift, Ctrl or Alt)
// becomes the command ID_HELP of the main window, which its handlers or the application's
// take.
#include <windows.h>

#include "afx/app.h"
#include "afx/wnd.h"
#include "hardening/redirection_trust.h"
#include "hardening/system_dlls.h"

static HHOOK g_helpHook = nullptr;

static bool ModifierDown() {
  return (::GetKeyState(VK_SHIFT) | ::GetKeyState(VK_CONTROL) | ::GetKeyState(VK_MENU)) < 0;
}

static LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wParam, LPARAM lParam) {
  const MSG* msg = reinterpret_cast<const MSG*>(lParam);
  CWinApp* app = AfxGetApp();
  if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
      !ModifierDown() && app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd) {
    ::SendMessageW(app->m_pMainWnd->m_hWnd, WM_COMMAND, ID_HELP, 0);
    return TRUE;
  }
  return ::CallNextHookEx(g_helpHook, code, wParam, lParam);
}

int AfxWinMain() {
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  if (app->m_appName.empty()) {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring name = path;
    size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of(L'.');
    if (dot != std::wstring::npos) name.erase(dot);
    app->m_appName = name;
    app->m_pszAppName = app->m_appName.c_str();
  }
  g_helpHook = ::SetWindowsHookExW(WH_MSGFILTER, &HelpKeyFilter, nullptr, ::GetCurrentThreadId());
  int exitCode = app->InitInstance() ? app->Run() : app->ExitInstance();
  if (g_helpHook) ::UnhookWindowsHookEx(g_helpHook);
  return exitCode;
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  LoadDllsFromSystem32Only();
  TrustOnlyAdministratorsRedirections();
  return AfxWinMain();
}
