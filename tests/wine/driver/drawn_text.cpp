/*
 * Checks a dialog in another process by what it draws. RunProbe sets the text probe's message hook
 * on the dialog's thread, shares one ProbeResults block through a named file mapping, posts the
 * probe's message and waits on a named event while the hook fills the block. ProbeDrawnTexts and
 * ProbeAccessibleNames copy out the part they need. CheckDrawnTexts compares each control's
 * wrapped text extent with the space it has and reports characters drawn as missing glyphs.
 * CheckCloseBoxDrawn reads the caption's pixels back from the screen and tests the ink for mirror
 * symmetry both ways.
 */
#include "drawn_text.h"

#include <cstdio>

#include "report.h"
#include "ui_driver.h"

namespace {

// The library is looked for in the executable's folder: the path up to and including its last
// backslash, then the library's file name. If GetModuleFileNameW fails, length is 0, find_last_of
// gives npos, npos + 1 wraps to 0, and only the bare file name is left.
std::wstring ProbeLibraryPath() {
  wchar_t path[MAX_PATH] = {};
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L'\\') + 1) + L"quorvin-text-probe.dll";
}

// The screen's pixels in an area, true where they are within a small distance of `ink`.
std::vector<std::vector<bool>> ScreenInk(int left, int top, int width, int height, COLORREF ink) {
  // Every dot starts false, so an area ScreenPixels cannot read (it returns empty for zero or
  // negative sizes) reports no ink at all.
  std::vector<std::vector<bool>> dots(height, std::vector<bool>(width, false));
  std::vector<DWORD> pixels = ScreenPixels({left, top, left + width, top + height});
  if (pixels.empty()) return dots;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      DWORD p = pixels[y * width + x];
      // Pixels are 0x00RRGGBB. The squared colour distance is compared with 48 * 48 = 2304: a
      // pixel off by 20 in each channel gives 1200 and counts as ink; off by 30 in each gives 2700
      // and does not.
      int dr = static_cast<int>((p >> 16) & 0xFF) - GetRValue(ink);
      int dg = static_cast<int>((p >> 8) & 0xFF) - GetGValue(ink);
      int db = static_cast<int>(p & 0xFF) - GetBValue(ink);
      dots[y][x] = dr * dr + dg * dg + db * db < 48 * 48;
    }
  }
  return dots;
}

std::string Size(LONG width, LONG height) {
  return std::to_string(width) + " x " + std::to_string(height) + " px";
}

// Runs the probe in the dialog's process; false (and a failed check) when it does not
// answer.
bool RunProbe(HWND dialog, ProbeResults* copy) {
  bool measured = false;
  // Static, so the library is loaded once per driver run and kept; SetWindowsHookExW needs this
  // module handle to load the hook into the dialog's thread.
  static HMODULE probe = ::LoadLibraryW(ProbeLibraryPath().c_str());
  HOOKPROC hook = probe ? reinterpret_cast<HOOKPROC>(
                              reinterpret_cast<void*>(::GetProcAddress(probe, "ProbeGetMessage")))
                        : nullptr;
  if (!Check(hook != nullptr, "the text probe library loads")) return false;

  // Each request takes a new sequence number, so its mapping and event names differ from those of
  // any earlier request.
  static DWORD requests = 0;
  const LPARAM request = ProbeRequest(::GetCurrentProcessId(), ++requests);
  wchar_t memoryName[64], doneName[64];
  ProbeObjectNames(request, memoryName, doneName, 64);
  HANDLE memory = ::CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                       sizeof(ProbeResults), memoryName);
  // Manual-reset and initially unsignalled; the hook in the program sets it once it has written
  // its answer.
  HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, doneName);
  ProbeResults* results = memory ? static_cast<ProbeResults*>(::MapViewOfFile(
                                       memory, FILE_MAP_WRITE, 0, 0, sizeof(ProbeResults)))
                                 : nullptr;
  HHOOK installed = nullptr;
  if (results && done) {
    // The hook writes only -1 or a count of 0 or more, so a count still at -2 after the event is
    // set means the hook could not open the mapping.
    results->count = -2;
    // The hook goes only on the thread that owns the dialog, which is where the posted message
    // will be taken.
    installed = ::SetWindowsHookExW(WH_GETMESSAGE, hook, probe,
                                    ::GetWindowThreadProcessId(dialog, nullptr));
  }
  if (Check(installed != nullptr, "the text probe is set on the program's thread")) {
    ::PostMessageW(dialog, ::RegisterWindowMessageW(kProbeMessageName),
                   reinterpret_cast<WPARAM>(dialog), request);
    // Waits at most 15000 ms; results is read only after the event, so the hook has finished
    // writing.
    bool answered = ::WaitForSingleObject(done, 15000) == WAIT_OBJECT_0;
    std::string why = !answered              ? ": no answer in 15 s"
                      : results->count == -1 ? ": the program found no such dialog"
                      : results->count < 0   ? ": the program could not open the shared memory"
                                             : "";
    measured = Check(answered && results->count >= 0, "the text probe measures the dialog" + why);
    // The answer is copied out here because the view is unmapped below.
    if (measured) *copy = *results;
    ::UnhookWindowsHookEx(installed);
  }
  if (results) ::UnmapViewOfFile(results);
  if (done) ::CloseHandle(done);
  if (memory) ::CloseHandle(memory);
  return measured;
}

}  // namespace

std::vector<ProbedControl> ProbeDrawnTexts(HWND dialog) {
  // Static storage keeps this large block off the stack; each call overwrites it.
  static ProbeResults results;
  if (!RunProbe(dialog, &results)) return {};
  // RunProbe succeeds only with count >= 0, and the hook stops at kProbeMaxControls, so the range
  // stays inside controls.
  return std::vector<ProbedControl>(results.controls, results.controls + results.count);
}

std::vector<ProbedName> ProbeAccessibleNames(HWND dialog, LONG* annotationResult) {
  static ProbeResults results;
  // On failure *annotationResult is left as the caller set it.
  if (!RunProbe(dialog, &results)) return {};
  *annotationResult = results.annotationResult;
  return std::vector<ProbedName>(results.names, results.names + results.nameCount);
}

void CheckDrawnTexts(HWND dialog, const std::string& what) {
  std::vector<ProbedControl> controls = ProbeDrawnTexts(dialog);
  // Empty either after a failed probe, already reported as a failed check, or when the dialog has
  // no text controls; nothing more is checked.
  if (controls.empty()) return;
  for (const ProbedControl& control : controls) {
    HWND window = reinterpret_cast<HWND>(control.window);
    std::string name = what + ": control " + std::to_string(::GetDlgCtrlID(window)) + " (" +
                       Utf8(ClassOf(window)) + ") \"" + Utf8(control.text) + "\"";
    LONG width = control.available.right - control.available.left;
    LONG height = control.available.bottom - control.available.top;
    // Both wrapped width and height must fit: with 100 x 20 available, a text wrapped to 96 x 32
    // is reported as cut.
    bool fits = control.wrapped.cx <= width && control.wrapped.cy <= height;
    char font[96];
    snprintf(font, sizeof font, " in %s %ld", Utf8(control.face).c_str(), control.fontHeight);
    Check(fits, name + (fits ? " fits" : " is cut") + font + ": needs " +
                    Size(control.wrapped.cx, control.wrapped.cy) + " (" +
                    Size(control.oneLine.cx, control.oneLine.cy) + " on one line), has " +
                    Size(width, height));
    std::wstring missing = control.missing;
    Check(missing.empty(),
          name + (missing.empty() ? ": every character has a glyph"
                                  : ": drawn as missing glyphs: \"" + Utf8(missing) + "\""));
  }
}

void CheckCloseBoxDrawn(HWND window, const std::string& what) {
  // The close box is the last square of the caption bar, inside the window's frame.
  RECT outer = {}, inner = {};
  ::GetWindowRect(window, &outer);
  ::GetClientRect(window, &inner);
  POINT clientTop = {0, 0};
  ::ClientToScreen(window, &clientTop);
  // Frame width is the window width minus the client width, halved: 408 outer and 400 client give
  // 4.
  int frame = (outer.right - outer.left - inner.right) / 2;
  // The caption band runs from inside the top frame down to the client area's top edge in screen
  // coordinates; its height is the box's side.
  int top = outer.top + frame, bottom = clientTop.y;
  int side = bottom - top;
  // The searched area is the caption height plus 4 wide, ending at the inner edge of the right
  // frame.
  int right = outer.right - frame, width = side + 4;
  std::vector<std::vector<bool>> box =
      ScreenInk(right - width, top, width, side, ::GetSysColor(COLOR_BTNTEXT));
  // The ink's bounding box.
  int x0 = width, x1 = -1, y0 = side, y1 = -1, dots = 0;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!box[y][x]) continue;
      ++dots;
      x0 = x < x0 ? x : x0;
      x1 = x > x1 ? x : x1;
      y0 = y < y0 ? y : y0;
      y1 = y > y1 ? y : y1;
    }
  }
  // Below 4 dots there is no glyph, and the bounding box would stay empty (x1 = -1), so the
  // symmetry test is not run.
  if (!Check(dots >= 4, what + ": the close box shows a glyph (" + std::to_string(dots) +
                            " dots of button-text colour)")) {
    return;
  }
  // For each point of the bounding box, counts mismatches with its left-right mirror and with its
  // top-bottom mirror; a cross maps onto itself both ways.
  int unlike = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      bool dot = box[y][x];
      unlike += dot != box[y][x1 - (x - x0)];
      unlike += dot != box[y1 - (y - y0)][x];
    }
  }
  // Passes when mismatches are at most a tenth of the dots: 40 dots allow 4 unlike.
  Check(unlike * 10 <= dots, what + ": the close box is a cross, symmetric both ways (" +
                                 std::to_string(unlike) + " unlike mirrored dots of " +
                                 std::to_string(dots) + "), not a letter");
}
