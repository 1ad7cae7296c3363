#include "activation/win32/win32_file_system.h"

#include <io.h>
#include <windows.h>

#include <atomic>

bool CWin32FolderSystem::IsExistingDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CWin32FolderSystem::MakeDirectory(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

CWin32FileSystem::~CWin32FileSystem() {
  if (m_file != nullptr) std::fclose(m_file);
}

bool CWin32FileSystem::CanReplaceFile(const std::string& path) {
  // A folder or a read-only file is refused as a "wb" open of it would be; the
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

std::string CWin32FileSystem::TemporaryNameBeside(const std::string& path) {
  static std::atomic<unsigned long> s_calls{0};
  return path + ".~" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++s_calls) +
         ".tmp";
}

bool CWin32FileSystem::OpenNewFile(const std::string& path) {
  if (m_file != nullptr) return false;
  m_file = std::fopen(path.c_str(), "wb");
  return m_file != nullptr;
}

bool CWin32FileSystem::Write(const char* data, std::size_t size) {
  return m_file != nullptr && std::fwrite(data, 1, size, m_file) == size;
}

bool CWin32FileSystem::Flush() {
  if (m_file == nullptr || std::fflush(m_file) != 0) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(m_file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

bool CWin32FileSystem::Close() {
  if (m_file == nullptr) return false;
  const bool closed = std::fclose(m_file) == 0;
  m_file = nullptr;
  return closed;
}

bool CWin32FileSystem::MoveReplacing(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void CWin32FileSystem::RemoveFile(const std::string& path) {
  if (m_file != nullptr) Close();
  DeleteFileA(path.c_str());
}
