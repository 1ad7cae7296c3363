// CProvisionShare on Win32: the share's entries looked at and opened without following a
// link, the lock folder held open against renames, the clock, and RtlGenRandom.
#pragma once

#include "cli/provision.h"

class CWin32ProvisionShare : public CProvisionShare {
 public:
  CWin32ProvisionShare() = default;
  ~CWin32ProvisionShare() override { ReleaseFolder(false); }
  CWin32ProvisionShare(const CWin32ProvisionShare&) = delete;
  CWin32ProvisionShare& operator=(const CWin32ProvisionShare&) = delete;

  ShareEntry Look(const std::wstring& path) override;
  bool IsFolder(const std::wstring& path) override;
  bool MakeFolder(const std::wstring& path) override;
  bool HoldFolder(const std::wstring& path) override;
  void ReleaseFolder(bool remove) override;
  bool WriteNewText(const std::wstring& path, const std::wstring& text) override;
  ShareRead ReadText(const std::wstring& path, std::size_t limit, std::wstring* text) override;
  bool Rename(const std::wstring& from, const std::wstring& to, bool replacing) override;
  bool RemoveFile(const std::wstring& path) override;
  bool RemoveFolder(const std::wstring& path) override;
  std::uint64_t NowMilliseconds() override;
  void Sleep(unsigned milliseconds) override;
  bool RandomBytes(unsigned char* bytes, std::size_t size) override;

 private:
  void* m_held = nullptr;  // the held folder's handle
  std::wstring m_heldPath;
};
