#include "quorvin_under_test.h"

const wchar_t kMainCaption[] = L"Corvane Vandrel 2.0";
const wchar_t kAboutCaption[] = L"关于 Quorvin";
const wchar_t kDefaultPath[] = L"C:\\Vandrel\\ActiveInfo.txt";
const wchar_t kSuccessMessage[] = L"激活信息文件生成成功！";
const wchar_t kEmptyPathMessage[] = L"清先选择文件保存路径！";
const wchar_t kFolderFailedMessage[] = L"文件目录创建失败！";
const wchar_t kWriteFailedMessage[] = L"文件保存路径无效或无读写权限！";

HWND StartQuorvin(CProgram& program, const std::wstring& arguments, const wchar_t* folder) {
  if (!Check(program.Start(Option("app"), arguments, folder), "Quorvin.exe starts")) return nullptr;
  HWND main = WaitForDialog(program.Id(), kMainCaption, 20000);
  Check(main != nullptr, "the main window appears");
  if (main) Settle();
  return main;
}

void ExpectMessage(const CProgram& program, HWND owner, const std::wstring& expected,
                   const std::string& what, const std::string& shot) {
  HWND box = WaitForDialog(program.Id(), nullptr, 15000, {owner});
  if (!Check(box != nullptr, what + ": a message box appears")) return;
  Settle();
  MessageBoxView view = ReadMessageBox(box);
  CheckText(view.text, expected, what + ": message");
  CheckText(view.caption, L"Quorvin", what + ": caption is the executable's name");
  Check(view.owner == owner, what + ": owned by the main window");
  Check(view.buttonIds.size() == 1 && view.buttonIds[0] == IDOK, what + ": an OK button only");
  Check(!view.hasIcon, what + ": no icon");
  if (!shot.empty()) {
    RECT mainRect = ScreenRect(owner), boxRect = ScreenRect(box), both;
    UnionRect(&both, &mainRect, &boxRect);
    Screenshot(shot, both);
  }
  HWND ok = GetDlgItem(box, IDOK);
  if (ok) Click(ok);
  Check(WaitForClosed(box, 5000), what + ": OK closes the message box");
}

void ExpectExit(CProgram& program, const std::string& what) {
  DWORD code = 0xFFFF;
  bool ended = program.WaitForExit(10000, &code);
  Check(ended, what + ": the program ends");
  if (ended) CheckNumber(code, 0, what + ": exit code");
}

bool FileExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

RECT ScreenRect(HWND window) {
  RECT rect = {};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientRectIn(HWND child, HWND parent) {
  RECT rect = ScreenRect(child);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}
