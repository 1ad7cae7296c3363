/*
 * Holds single-threaded COM for the manager's lifetime, and uninitializes only when initialization
 * succeeded.
 */
#include "afx/shell_manager.h"

#include <objbase.h>

CShellManager::CShellManager()
    : m_comReady(
          SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {
}

CShellManager::~CShellManager() {
  if (m_comReady) ::CoUninitialize();
}
