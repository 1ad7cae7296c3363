// What the window scenarios share: Quorvin.exe started and its windows found, the
// texts it shows, and a message box read and dismissed.
#pragma once

#include <string>

#include "scenario.h"

extern const wchar_t kMainCaption[];   // "Corvane Vandrel 2.0"
extern const wchar_t kAboutCaption[];  // "关于 Quorvin"
extern const wchar_t kDefaultPath[];   // "C:\Vandrel\ActiveInfo.txt"
extern const wchar_t kSuccessMessage[];
extern const wchar_t kEmptyPathMessage[];
extern const wchar_t kFolderFailedMessage[];
extern const wchar_t kWriteFailedMessage[];

constexpr int kPathField = 1000, kGenerateButton = 1002, kBrowseButton = 1004;

// Starts the program under test (--app) and waits for its main window; null (and a
// failed check) when it does not appear.
HWND StartQuorvin(CProgram& program, const std::wstring& arguments = L"",
                  const wchar_t* folder = nullptr);
// Waits for a message box of the program, checks that it is the application's box
// (caption "Quorvin", owned by `owner`, OK only, no icon) showing `expected`, in the
// stand-in (--stand-in) also drawn in a Chinese Windows' message font, then presses its
// OK. `shot` names a screenshot taken first (empty: none).
void ExpectMessage(const CProgram& program, HWND owner, const std::wstring& expected,
                   const std::string& what, const std::string& shot = "");
// The same for the warning box that follows a generation on an address that may not last:
// the application's box with the warning icon.
void ExpectWarning(const CProgram& program, HWND owner, const std::wstring& expected,
                   const std::string& what, const std::string& shot = "");
// Checks that no further box of the program comes up within a second and a half.
void ExpectNoFurtherBox(const CProgram& program, HWND owner, const std::string& what);
// Checks that the program ends with exit code 0 within a few seconds.
void ExpectExit(CProgram& program, const std::string& what);

bool FileExists(const std::wstring& path);
// Screen rectangle of a window.
RECT ScreenRect(HWND window);
// Rectangle of a child in its parent's client coordinates.
RECT ClientRectIn(HWND child, HWND parent);

// The scenarios' own folder tree in the prefix.
extern const wchar_t kScratch[];  // "C:\quorvin-gui"
// Makes `path` and its parents (ours: no backslash at the end); true when it exists.
bool MakeFolder(const std::wstring& path);
// Removes a file if it is there; true when it is gone afterwards.
bool RemoveFile(const std::wstring& path);
// Removes a folder and everything in it, if it is there.
void RemoveTree(const std::wstring& path);
// Names of the files and folders directly in `folder`.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);
