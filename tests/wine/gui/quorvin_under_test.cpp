/*
 * Shared helpers for the window scenarios. StartQuorvin launches the program and waits for its
 * main window, then the scenarios drive that window. Each message box the program raises goes
 * through ExpectBox, which ExpectMessage and ExpectWarning share; the two differ only in whether
 * the box must carry an icon. ExpectBox checks the text, caption, owner and single OK button of
 * the box, then presses OK so the window can take the next click. ExpectNoFurtherBox and
 * ExpectExit close a scenario, and the rectangle and folder helpers set up and inspect the
 * prefix's files.
 */
#include "quorvin_under_test.h"

#include <cstdio>
#include <string>

const wchar_t kMainCaption[] = L"Corvane Vandrel 2.0";
const wchar_t kAboutCaption[] = L"关于 Quorvin";
const wchar_t kDefaultPath[] = L"C:\\Vandrel\\ActiveInfo.txt";
const wchar_t kSuccessMessage[] = L"激活信息文件生成成功！";
const wchar_t kEmptyPathMessage[] = L"清先选择文件保存路径！";
const wchar_t kFolderFailedMessage[] = L"文件目录创建失败！";
// ExpectBox compares these texts whole against the box's text, so any differing character fails
// the check.
const wchar_t kWriteFailedMessage[] = L"文件保存路径无效或无读写权限！";

// Returns null after recording a failed check when the start fails or no window with kMainCaption
// comes within 60 seconds; `folder` becomes the program's current folder, and the Messages
// scenario relies on it.
HWND StartQuorvin(CProgram& program, const std::wstring& arguments, const wchar_t* folder) {
  if (!Check(program.Start(Option("app"), arguments, folder), "Quorvin.exe starts")) return nullptr;
  // Bounds for what must come, not times to wait: a loaded machine may take long.
  HWND main = WaitForDialog(program.Id(), kMainCaption, 60000);
  DWORD exitCode = 0;
  // A zero timeout only polls: an already ended process turns the failure into one that names its
  // exit code, while a program that is still running gets the plain check.
  if (!main && program.WaitForExit(0, &exitCode)) {
    // A crash before the window shows its exception code here; the backtrace is above.
    char ended[64];
    // 64 characters hold the fixed text plus the ten characters of "0x%08lX".
    std::snprintf(ended, sizeof ended, ": the program ended first, with 0x%08lX",
                  static_cast<unsigned long>(exitCode));
    Check(false, std::string("the main window appears") + ended);
  } else {
    Check(main != nullptr, "the main window appears");
  }
  // Settle runs only on success, so a failed start returns without that delay.
  if (main) Settle();
  return main;
}

namespace {

constexpr int kMessageBoxText = 0xFFFF;  // the control id of a message box's text

// A Chinese Windows draws a message box's text in its message font, 9-point Microsoft
// YaHei UI. Wine's own, 8 points, leaves the Chinese to the CJK font behind Tahoma at a
// size where its strokes go missing.
void CheckMessageFont(HWND box, const std::string& what) {
  // A negative logical height selects by character height: at 96 dpi, MulDiv(96, 9, 72) is 12, so
  // the check expects -12.
  HDC screen = GetDC(nullptr);
  const LONG ninePoints = -MulDiv(GetDeviceCaps(screen, LOGPIXELSY), 9, 72);
  ReleaseDC(nullptr, screen);
  bool measured = false;
  // Only the text control is measured. `measured` makes a box whose text was never probed fail
  // instead of passing with no checks.
  for (const ProbedControl& drawn : ProbeDrawnTexts(box)) {
    if (GetDlgCtrlID(reinterpret_cast<HWND>(drawn.window)) != kMessageBoxText) continue;
    measured = true;
    CheckNumber(drawn.fontHeight, ninePoints, what + ": the message's font height (9 points)");
    CheckText(drawn.missing, L"", what + ": characters of the message drawn as missing glyphs");
  }
  Check(measured, what + ": the message's text control is measured");
}

void ExpectBox(const CProgram& program, HWND owner, const std::wstring& expected,
               const std::string& what, const std::string& shot, bool warning) {
  // With no box within 60 seconds there is one failed check and nothing further, because the
  // remaining checks need the box.
  HWND box = WaitForDialog(program.Id(), nullptr, 60000, {owner});
  if (!Check(box != nullptr, what + ": a message box appears")) return;
  // Settling first lets the text, the font probe and the screenshot see a finished box.
  Settle();
  MessageBoxView view = ReadMessageBox(box);
  CheckText(view.text, expected, what + ": message");
  CheckText(view.caption, L"Quorvin", what + ": caption is the executable's name");
  Check(view.owner == owner, what + ": owned by the main window");
  Check(view.buttonIds.size() == 1 && view.buttonIds[0] == IDOK, what + ": an OK button only");
  // This flag is all that separates ExpectWarning from ExpectMessage.
  Check(view.hasIcon == warning, what + (warning ? ": the warning icon" : ": no icon"));
  // Only the stand-in has a Chinese Windows' message font; the planted-DLL test runs the
  // generation in a plain prefix.
  if (!Option("stand-in").empty()) CheckMessageFont(box, what);
  if (!shot.empty()) {
    // The union of the two rectangles puts the owner and its box in one screenshot.
    RECT mainRect = ScreenRect(owner), boxRect = ScreenRect(box), both;
    UnionRect(&both, &mainRect, &boxRect);
    Screenshot(shot, both);
  }
  // If the box has no OK button nothing is clicked, and the wait below then fails after 30
  // seconds.
  HWND ok = GetDlgItem(box, IDOK);
  if (ok) Click(ok);
  Check(WaitForClosed(box, 30000), what + ": OK closes the message box");
}

}  // namespace

void ExpectMessage(const CProgram& program, HWND owner, const std::wstring& expected,
                   const std::string& what, const std::string& shot) {
  ExpectBox(program, owner, expected, what, shot, false);
}

void ExpectWarning(const CProgram& program, HWND owner, const std::wstring& expected,
                   const std::string& what, const std::string& shot) {
  ExpectBox(program, owner, expected, what, shot, true);
}

void ExpectNoFurtherBox(const CProgram& program, HWND owner, const std::string& what) {
  // If a box does come, comparing its text with an empty one puts what it said into the failure.
  // Clicking its OK keeps it from blocking the steps that follow.
  HWND box = WaitForDialog(program.Id(), nullptr, 1500, {owner});
  Check(box == nullptr, what + ": no further box");
  if (box) CheckText(ReadMessageBox(box).text, L"", what + ": the box that came");
  if (HWND ok = box ? GetDlgItem(box, IDOK) : nullptr) Click(ok);
}

void ExpectExit(CProgram& program, const std::string& what) {
  // The exit code is checked only when the program ended within 60 seconds, so a hung program
  // yields one failure rather than two.
  DWORD code = 0xFFFF;
  bool ended = program.WaitForExit(60000, &code);
  Check(ended, what + ": the program ends");
  if (ended) CheckNumber(code, 0, what + ": exit code");
}

bool FileExists(const std::wstring& path) {
  // Any attributes count, so a folder also "exists".
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

RECT ScreenRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRectIn(HWND child, HWND parent) {
  RECT rect = ScreenRect(child);
  // The two corners of the RECT are mapped as two POINTs.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

const wchar_t kScratch[] = L"C:\\quorvin-gui";

bool MakeFolder(const std::wstring& path) {
  size_t slash = path.find_last_of(L'\\');
  // Parents are made first. The `slash > 2` test stops at a drive's backslash: for
  // "C:\quorvin-gui" the last backslash is at index 2, so there is no attempt on "C:".
  if (slash != std::wstring::npos && slash > 2) MakeFolder(path.substr(0, slash));
  // The result is ignored and existence is checked afterwards, so a folder that already exists
  // counts as success.
  CreateDirectoryW(path.c_str(), nullptr);
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool RemoveFile(const std::wstring& path) {
  // Success means the file is absent afterwards, so a file that was never there also returns true.
  DeleteFileW(path.c_str());
  return !FileExists(path);
}

std::vector<std::wstring> FolderEntries(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  // A missing or unreadable folder gives an empty list, the same as an empty folder.
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

void RemoveTree(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileW(path.c_str());
    return;
  }
  // Depth first, because RemoveDirectoryW removes only empty folders. Failures are ignored along
  // the way.
  for (const std::wstring& name : FolderEntries(path)) RemoveTree(path + L"\\" + name);
  RemoveDirectoryW(path.c_str());
}
