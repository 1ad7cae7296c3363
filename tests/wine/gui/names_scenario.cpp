// What a screen reader hears in the main window, asked inside the program's process: the
// notes, the label and the generate button by their texts, the path field by its label
// and the browse button by what it does. The last two are names the window gives by
// oleacc's annotation, which wine 8 does not keep (E_NOTIMPL). There the same run checks
// what the window asks the annotation service for through its seam (the window seams
// test's case, --seams names its program) and ends as skipped: the names themselves were
// not heard.
#include <cstdio>

#include "quorvin_under_test.h"

namespace {

// The window seams test's case of the two names, run in this session; true when it passed.
bool NamesPassThroughTheSeam() {
  const std::wstring seams = Option("seams");
  if (!Check(!seams.empty(), "the window seams test is given (--seams)")) return false;
  CProgram program;
  if (!Check(program.Start(seams, L"--gtest_filter=WindowSeams.PathFieldNamedAfterItsLabel*"),
             "the window seams test starts")) {
    return false;
  }
  DWORD exitCode = 1;
  const bool ended = program.WaitForExit(120000, &exitCode);
  return Check(ended && exitCode == 0,
               "through the seam, the path field is named after its label and the browse "
               "button after its task (exit code " +
                   std::to_string(exitCode) + ")");
}

}  // namespace

DRIVER_SCENARIO(ScreenReaderNames, "screen-reader-names") {
  CProgram program;
  HWND main = StartQuorvin(program);
  if (!main) return;
  LONG annotation = E_FAIL;
  const std::vector<ProbedName> names = ProbeAccessibleNames(main, &annotation);
  auto nameOf = [&](HWND control) {
    for (const ProbedName& probed : names) {
      if (probed.window == reinterpret_cast<INT64>(control)) return std::wstring(probed.name);
    }
    return std::wstring(L"(not asked)");
  };
  // The label has no id of its own: the first -1 in template order.
  HWND label = GetDlgItem(main, -1);
  struct Case {
    int id;
    std::wstring name;
    bool annotated;  // named by the window, not by the system
  } const cases[] = {
      {1003, TextOf(GetDlgItem(main, 1003)), false}, {1005, TextOf(GetDlgItem(main, 1005)), false},
      {-1, L"文件路径（默认文件名）", false},        {kGenerateButton, L"生成文件", false},
      {kPathField, L"文件路径（默认文件名）", true}, {kBrowseButton, L"选择保存文件夹", true},
  };
  const bool kept = annotation == S_OK;
  for (const Case& c : cases) {
    if (c.annotated && !kept) continue;
    HWND control = c.id == -1 ? label : GetDlgItem(main, c.id);
    CheckText(nameOf(control), c.name, "the name of control " + std::to_string(c.id));
  }
  PressKey(FocusIn(main), VK_ESCAPE);
  ExpectExit(program, "Escape");
  if (!kept) {
    char why[160];
    std::snprintf(why, sizeof why,
                  "the path field's and browse button's names as heard: annotations are not "
                  "kept here (0x%08lX)",
                  static_cast<unsigned long>(annotation));
    if (NamesPassThroughTheSeam()) Skip(why);
  }
}
