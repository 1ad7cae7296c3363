#include "cli/win32/win32_provision_share.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <ntsecapi.h>

#include <algorithm>
#include <string>
#include <vector>

#include "activation/win32/ui_text.h"

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// At the entry itself: a link is opened as the link, a folder as a folder.
constexpr DWORD kAtEntry = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;

// Asked of the handle and of the name: an open that wine does not keep at the link itself
// reaches the link's target (a Unix symbolic link to a folder shows as 0x410 by its name).
bool IsLink(const std::wstring& path, DWORD attributes) {
  const DWORD named = GetFileAttributesW(path.c_str());
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
         (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
}

bool IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_NETPATH;
}

ShareEntry EntryOf(const std::wstring& path, DWORD attributes) {
  if (IsLink(path, attributes)) return ShareEntry::kLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return ShareEntry::kFolder;
  return (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? ShareEntry::kReadOnlyFile
                                                     : ShareEntry::kFile;
}

// Opens path as a plain folder that no one may rename or remove while the handle is open
// (no FILE_SHARE_DELETE); null when it is missing, a link or no folder.
HANDLE OpenPlainFolder(const std::wstring& path) {
  const HANDLE folder =
      CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, kAtEntry, nullptr);
  if (folder == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION information = {};
  if (!GetFileInformationByHandle(folder, &information) ||
      EntryOf(path, information.dwFileAttributes) != ShareEntry::kFolder) {
    CloseHandle(folder);
    return nullptr;
  }
  return folder;
}

// Removes the entries of a folder that is held open: a link is removed itself, never what
// it points at; a folder inside is left. False when anything stays.
bool RemoveEntries(const std::wstring& folder) {
  WIN32_FIND_DATAW found = {};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool all = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring path = folder + L"\\" + name;
    const DWORD attributes = found.dwFileAttributes;
    const bool folderLike = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      all = (folderLike ? RemoveDirectoryW(path.c_str()) : DeleteFileW(path.c_str())) && all;
    } else if (folderLike) {
      all = false;
    } else {
      all = DeleteFileW(path.c_str()) && all;
    }
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return all;
}

}  // namespace

ShareEntry CWin32ProvisionShare::Look(const std::wstring& path) {
  const HANDLE entry = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, kAtEntry, nullptr);
  if (entry == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A link whose target is gone is still a link.
    const DWORD named = GetFileAttributesW(path.c_str());
    if (named != INVALID_FILE_ATTRIBUTES && (named & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      return ShareEntry::kLink;
    }
    return IsMissingError(error) ? ShareEntry::kMissing : ShareEntry::kUnreadable;
  }
  BY_HANDLE_FILE_INFORMATION information = {};
  const bool looked = GetFileInformationByHandle(entry, &information) != 0;
  CloseHandle(entry);
  return looked ? EntryOf(path, information.dwFileAttributes) : ShareEntry::kUnreadable;
}

bool CWin32ProvisionShare::IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool CWin32ProvisionShare::MakeFolder(const std::wstring& path) {
  return CreateDirectoryW(path.c_str(), nullptr) != 0;
}

bool CWin32ProvisionShare::HoldFolder(const std::wstring& path) {
  ReleaseFolder(false);
  const HANDLE folder = OpenPlainFolder(path);
  if (folder == nullptr) return false;
  m_held = folder;
  m_heldPath = path;
  return true;
}

void CWin32ProvisionShare::ReleaseFolder(bool remove) {
  if (m_held == nullptr) return;
  // The entries while the folder is held, so that its path names the folder held; the
  // folder itself once it is let go, by a call that removes a link put in its place
  // meanwhile rather than anything it points at.
  const bool emptied = remove && RemoveEntries(m_heldPath);
  CloseHandle(m_held);
  m_held = nullptr;
  if (emptied) RemoveDirectoryW(m_heldPath.c_str());
  m_heldPath.clear();
}

bool CWin32ProvisionShare::WriteNewText(const std::wstring& path, const std::wstring& text) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const std::string bytes = ToUtf8(text);
  DWORD done = 0;
  const bool written =
      WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) != 0 &&
      done == bytes.size() && FlushFileBuffers(file) != 0;
  const bool closed = CloseHandle(file) != 0;
  if (!written || !closed) DeleteFileW(path.c_str());
  return written && closed;
}

ShareRead CWin32ProvisionShare::ReadText(const std::wstring& path, std::size_t limit,
                                         std::wstring* text) {
  text->clear();
  const HANDLE file =
      CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, kAtEntry, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    if (Look(path) == ShareEntry::kLink) return ShareRead::kLink;
    return IsMissingError(GetLastError()) ? ShareRead::kMissing : ShareRead::kFailed;
  }
  BY_HANDLE_FILE_INFORMATION information = {};
  ShareRead result = ShareRead::kRead;
  if (!GetFileInformationByHandle(file, &information)) {
    result = ShareRead::kFailed;
  } else {
    switch (EntryOf(path, information.dwFileAttributes)) {
      case ShareEntry::kLink:
        result = ShareRead::kLink;
        break;
      case ShareEntry::kFolder:
        result = ShareRead::kFolder;
        break;
      default:
        break;
    }
  }
  std::string bytes;
  while (result == ShareRead::kRead && bytes.size() < limit) {
    char chunk[4096];
    DWORD got = 0;
    const DWORD want =
        static_cast<DWORD>(std::min<std::size_t>(sizeof chunk, limit - bytes.size()));
    if (!::ReadFile(file, chunk, want, &got, nullptr)) {
      result = ShareRead::kFailed;
      break;
    }
    if (got == 0) break;
    bytes.append(chunk, got);
  }
  CloseHandle(file);
  if (result == ShareRead::kRead) *text = FromUtf8(bytes.c_str());
  return result;
}

bool CWin32ProvisionShare::Rename(const std::wstring& from, const std::wstring& to,
                                  bool replacing) {
  const DWORD flags = MOVEFILE_WRITE_THROUGH | (replacing ? MOVEFILE_REPLACE_EXISTING : 0);
  return MoveFileExW(from.c_str(), to.c_str(), flags) != 0;
}

bool CWin32ProvisionShare::RemoveFile(const std::wstring& path) {
  return DeleteFileW(path.c_str()) != 0;
}

bool CWin32ProvisionShare::RemoveFolder(const std::wstring& path) {
  const HANDLE folder = OpenPlainFolder(path);
  if (folder == nullptr) return false;
  const bool emptied = RemoveEntries(path);
  CloseHandle(folder);
  return emptied && RemoveDirectoryW(path.c_str()) != 0;
}

std::uint64_t CWin32ProvisionShare::NowMilliseconds() { return GetTickCount64(); }

void CWin32ProvisionShare::Sleep(unsigned milliseconds) { ::Sleep(milliseconds); }

bool CWin32ProvisionShare::RandomBytes(unsigned char* bytes, std::size_t size) {
  // advapi32's SystemFunction036 (RtlGenRandom): advapi32 is on KnownDLLs, so its import
  // is no DLL that a planted file could stand in for.
  return RtlGenRandom(bytes, static_cast<ULONG>(size)) != FALSE;
}
