// What the text probe (a hook library loaded into the program under test) reports about
// the texts a dialog draws. Fonts are asked for and measured inside the program's own
// process: under wine, WM_GETFONT from another process answers nothing, and a font
// handle means nothing outside the process that made it.
#pragma once

#include <windows.h>

constexpr size_t kProbeTextChars = 96;
constexpr size_t kProbeFaceChars = 32;
constexpr size_t kProbeMaxControls = 16;

struct ProbedControl {
  INT64 window;                      // the control's handle
  wchar_t text[kProbeTextChars];     // its text (cut at kProbeTextChars - 1)
  wchar_t face[kProbeFaceChars];     // GetTextFace of its font
  LONG fontHeight;                   // lfHeight of its font
  RECT available;                    // where the control draws its text, client coordinates
  SIZE oneLine;                      // the text's extent on one line, DT_CALCRECT
  SIZE wrapped;                      // the text's extent wrapped as the control wraps it
  wchar_t missing[kProbeTextChars];  // characters drawn as the font's missing glyph
};

// What a screen reader hears for one child of the dialog, asked inside the program:
// under wine 8, AccessibleObjectFromWindow from another process gives no names at all.
struct ProbedName {
  INT64 window;
  LONG result;                    // get_accName's HRESULT; S_FALSE: the control has no name
  wchar_t name[kProbeTextChars];  // the name (cut at kProbeTextChars - 1)
};

struct ProbeResults {
  LONG count;  // controls filled in; -1 when the dialog was not found
  ProbedControl controls[kProbeMaxControls];
  LONG nameCount;  // every child of the dialog, in z-order
  ProbedName names[kProbeMaxControls];
  // What oleacc's annotation service answers in the program when the probe annotates a
  // window of its own: S_OK where names given by annotation are kept (E_NOTIMPL: wine 8).
  LONG annotationResult;
};

// The registered message that asks the probe to measure: wParam the dialog, lParam the
// request, which names the shared memory and the event. A request is the asking process's
// id in the low 32 bits and a number of its own above them: the program under test may
// still hold the previous request's signalled event when the next one is made, and a
// name of its own keeps a new request from finding that event already set.
inline LPARAM ProbeRequest(DWORD askingProcess, DWORD sequence) {
  return static_cast<LPARAM>((static_cast<UINT64>(sequence) << 32) | askingProcess);
}
inline void ProbeObjectNames(LPARAM request, wchar_t* memory, wchar_t* done, size_t chars) {
  const UINT64 value = static_cast<UINT64>(request);
  _snwprintf(memory, chars, L"Local\\QuorvinTextProbe-%lu-%lu",
             static_cast<unsigned long>(value & 0xFFFFFFFFu),
             static_cast<unsigned long>(value >> 32));
  _snwprintf(done, chars, L"Local\\QuorvinTextProbeDone-%lu-%lu",
             static_cast<unsigned long>(value & 0xFFFFFFFFu),
             static_cast<unsigned long>(value >> 32));
}
constexpr wchar_t kProbeMessageName[] = L"QuorvinTextProbeMeasure";
