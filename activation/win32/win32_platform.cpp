#include "activation/win32/win32_platform.h"

#include <io.h>
#include <windows.h>

#include <atomic>
#include <mutex>

#include "activation/sealing.h"
#include "activation/win32/code_page.h"
#include "device/win32/device_readers.h"

namespace {

// The activation file lock guards the probe, the temporary file and the replace of the
// target: one writer at a time, so that no writer sees another's replace half done and
// takes the target for locked. The mutex keeps it non-recursive within this process
// (a Windows mutex is recursive for its owning thread); the named mutex extends it to
// every Quorvin program of this logon session. One name for all targets: a file has
// many spellings (case, short names, "/" or "\", relative forms), and a write takes
// milliseconds, so serialising writes to different files costs nothing.
// Constructed during static initialisation, before any window exists.
std::mutex g_activationFileLock;
HANDLE g_activationFileMutex = nullptr;  // made on first use, kept for the process
constexpr wchar_t kActivationFileMutexName[] = L"Local\\Quorvin.ActivationFile";

}  // namespace

CWin32GenerationPlatform::~CWin32GenerationPlatform() {
  if (m_file != nullptr) std::fclose(m_file);
}

void CWin32GenerationPlatform::ReadFirstMacAddress(char* text) { GetFirstMacAddress(text); }
void CWin32GenerationPlatform::ReadDeviceMacAddress(char* text) { GetDeviceMacAddress(text); }
void CWin32GenerationPlatform::ReadOsVersionText(char* text) { GetOsVersionText(text); }
void CWin32GenerationPlatform::ReadCpuModelText(char* text) { GetCpuModelText(text); }
void CWin32GenerationPlatform::ReadMemoryText(char* text) { GetMemoryText(text); }
void CWin32GenerationPlatform::ReadDiskText(char* text) { GetDiskText(text); }

void CWin32GenerationPlatform::Seal(const char* documentText, char* sealedText) {
  SealDocument(documentText, sealedText);
}

std::string CWin32GenerationPlatform::PathToNarrow(const std::wstring& wide) {
  return ToFileSystemNarrow(wide);
}

std::wstring CWin32GenerationPlatform::PathToWide(const char* narrow) {
  return FromFileSystemNarrow(narrow);
}

bool CWin32GenerationPlatform::IsExistingDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CWin32GenerationPlatform::MakeDirectory(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

void CWin32GenerationPlatform::LockActivationFile() {
  g_activationFileLock.lock();
  if (g_activationFileMutex == nullptr) {
    g_activationFileMutex = CreateMutexW(nullptr, FALSE, kActivationFileMutexName);
  }
  // Without the named mutex (it could not be made) writers of this process are still
  // serialised; the write itself never depends on it. An abandoned mutex is ours now:
  // its dead owner's temporary file is its own, the target is whole either way.
  if (g_activationFileMutex != nullptr) WaitForSingleObject(g_activationFileMutex, INFINITE);
}

void CWin32GenerationPlatform::UnlockActivationFile() {
  if (g_activationFileMutex != nullptr) ReleaseMutex(g_activationFileMutex);
  g_activationFileLock.unlock();
}

bool CWin32GenerationPlatform::CanReplaceFile(const std::string& path) {
  // A directory or a read-only file is refused as a "wb" open of it would be; the
  // attribute is asked for itself since an administrator's open may ignore it.
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
    return false;
  }
  // Then the write access that open asks for, without truncating: a file another
  // program keeps from writers and an invalid name are refused; a missing file is free.
  // Sharing everything keeps the probe from failing another writer's replace.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  CloseHandle(file);
  return true;
}

std::string CWin32GenerationPlatform::TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned long> s_calls{0};
  return path + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_calls) +
         ".tmp";
}

bool CWin32GenerationPlatform::OpenNewFile(const std::string& path) {
  if (m_file != nullptr) return false;
  m_file = std::fopen(path.c_str(), "wb");
  return m_file != nullptr;
}

bool CWin32GenerationPlatform::Write(const char* data, std::size_t size) {
  return m_file != nullptr && std::fwrite(data, 1, size, m_file) == size;
}

bool CWin32GenerationPlatform::Flush() {
  if (m_file == nullptr || std::fflush(m_file) != 0) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool CWin32GenerationPlatform::Close() {
  if (m_file == nullptr) return false;
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  return closed;
}

bool CWin32GenerationPlatform::MoveReplacing(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void CWin32GenerationPlatform::RemoveFile(const std::string& path) {
  if (m_file != nullptr) Close();
  DeleteFileA(path.c_str());
}
