// CShellManager: the shell's dialogs (the folder browser) on this thread need COM in
// a single-threaded apartment; the shell manager holds one for as long as it lives.
#pragma once

#include <windows.h>

class CShellManager {
 public:
  CShellManager();
  CShellManager(const CShellManager&) = delete;
  CShellManager& operator=(const CShellManager&) = delete;
  ~CShellManager();

 private:
  bool m_comReady;
};
