#include "hardening/redirection_trust.h"

#include <windows.h>

namespace {

// Declared only for Windows 8 and later in mingw-w64's headers, and missing from Windows 7's
// kernel32 altogether: looked up at run time.
using SetProcessMitigationPolicyCall = BOOL(WINAPI*)(PROCESS_MITIGATION_POLICY, PVOID, SIZE_T);

bool HasElevatedToken(HANDLE token) {
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  return GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) != 0 &&
         elevation.TokenIsElevated != 0;
}

bool IsLocalSystem(HANDLE token) {
  // TOKEN_USER and the SID that follows it.
  alignas(TOKEN_USER) unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE] = {};
  DWORD size = 0;
  if (!GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) return false;
  return IsWellKnownSid(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, WinLocalSystemSid) != 0;
}

bool IsUnfilteredAdministrator() {
  unsigned char sid[SECURITY_MAX_SID_SIZE] = {};
  DWORD size = sizeof sid;
  if (!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size)) return false;
  BOOL member = FALSE;
  // A UAC-filtered token holds the group for denial only: not a member here.
  return CheckTokenMembership(nullptr, sid, &member) != 0 && member != FALSE;
}

}  // namespace

bool IsElevatedProcess() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  const bool elevated = HasElevatedToken(token) || IsLocalSystem(token);
  CloseHandle(token);
  return elevated || IsUnfilteredAdministrator();
}

void TrustOnlyAdministratorsRedirections() {
  if (!IsElevatedProcess()) return;
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (kernel32 == nullptr) return;
  const FARPROC address = GetProcAddress(kernel32, "SetProcessMitigationPolicy");
  if (address == nullptr) return;
  const auto call =
      reinterpret_cast<SetProcessMitigationPolicyCall>(reinterpret_cast<void*>(address));
  PROCESS_MITIGATION_REDIRECTION_TRUST_POLICY policy = {};
  policy.EnforceRedirectionTrust = 1;
  // A system without the policy refuses it (ERROR_INVALID_PARAMETER); the checks of the
  // file store hold there alone.
  call(ProcessRedirectionTrustPolicy, &policy, sizeof policy);
}
