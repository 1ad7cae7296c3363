// CGenerationPlatform on Win32: the device readers of device/win32, the built-in sealing
// key, and the file system through its ANSI ("A") calls and the C runtime.
#pragma once

#include <cstdio>

#include "activation/platform.h"

// Each member forwards to a device reader, the sealing routine, a code-page conversion, or the
// Win32 and C runtime file calls. LockActivationFile takes a std::mutex and then a named mutex, so
// UnlockActivationFile must follow it on the same thread.
class CWin32GenerationPlatform : public CGenerationPlatform {
 public:
  ~CWin32GenerationPlatform() override;

  void ReadFirstMacAddress(char* text) override;
  void ReadDeviceMacAddress(char* text) override;
  void ReadOsVersionText(char* text) override;
  void ReadCpuModelText(char* text) override;
  void ReadMemoryText(char* text) override;
  void ReadDiskText(char* text) override;
  void Seal(const char* documentText, char* sealedText) override;
  std::string PathToNarrow(const std::wstring& wide) override;
  std::wstring PathToWide(const char* narrow) override;
  bool IsExistingDirectory(const std::wstring& path) override;
  bool MakeDirectory(const std::wstring& path) override;
  void LockActivationFile() override;
  void UnlockActivationFile() override;
  bool CanReplaceFile(const std::string& path) override;
  std::string TemporaryNameBeside(const std::string& path) override;
  bool OpenNewFile(const std::string& path) override;
  bool Write(const char* data, std::size_t size) override;
  bool Flush() override;
  bool Close() override;
  bool MoveReplacing(const std::string& from, const std::string& to) override;
  void RemoveFile(const std::string& path) override;

 private:
  // At most one file is open at a time. OpenNewFile fails while this is set, Close clears it, and
  // RemoveFile and the destructor close it first.
  std::FILE* m_file = nullptr;
};
