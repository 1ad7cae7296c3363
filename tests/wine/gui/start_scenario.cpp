// Start-up and what a session leaves behind: arguments are ignored, instances run
// side by side, and no setting is stored.
#include "quorvin_under_test.h"

DRIVER_SCENARIO(StartAndTraces, "start-and-traces") {
  const std::wstring folder = std::wstring(kScratch) + L"\\instances";
  RemoveTree(folder);

  CProgram first, second;
  HWND firstMain = StartQuorvin(first, L"/RestartByRestartManager:1 --path C:\\elsewhere.txt -h");
  if (!firstMain) return;
  CheckText(TextOf(GetDlgItem(firstMain, kPathField)), kDefaultPath,
            "arguments are ignored: the default path");
  HWND secondMain = StartQuorvin(second);
  if (!secondMain) return;
  Check(firstMain != secondMain && IsWindowVisible(firstMain) && IsWindowVisible(secondMain),
        "two instances are open at once");

  struct Instance {
    const CProgram& program;
    HWND main;
    const wchar_t* file;
  } const instances[] = {{first, firstMain, L"\\first\\ActiveInfo.txt"},
                         {second, secondMain, L"\\second\\ActiveInfo.txt"}};
  for (const Instance& instance : instances) {
    SetText(GetDlgItem(instance.main, kPathField), folder + instance.file);
    Click(GetDlgItem(instance.main, kGenerateButton));
    ExpectMessage(instance.program, instance.main, kSuccessMessage, "each instance generates");
    Check(FileExists(folder + instance.file), "its file is written");
  }
  PressKey(FocusIn(firstMain), VK_ESCAPE);
  PressKey(FocusIn(secondMain), VK_ESCAPE);
  ExpectExit(first, "the first instance");
  ExpectExit(second, "the second instance");

  // Settings would live under HKCU\Software\<key>; none may have been written.
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\应用程序向导生成的本地应用程序", 0,
                              KEY_READ, &key);
  DWORD subkeys = 0, values = 0;
  if (opened == ERROR_SUCCESS) {
    RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
    RegCloseKey(key);
  }
  Check(opened == ERROR_FILE_NOT_FOUND || (subkeys == 0 && values == 0),
        "no setting under the wizard's registry key");
  // The runner checks that the drive holds no other new file.
  Say("ONLY-NEW-FILES " + Utf8(folder + instances[0].file) + "|" +
      Utf8(folder + instances[1].file));
}
