// Checks of what a person sees in a dialog of another process: its texts whole and in
// real glyphs, and its caption's close box drawn as a glyph rather than a letter.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "text_probe.h"

// Measures the static texts and push buttons of `dialog` inside its own process, with
// the text probe library found beside the driver; empty (and a failed check) when the
// probe does not answer.
std::vector<ProbedControl> ProbeDrawnTexts(HWND dialog);

// The names a screen reader hears for every child of `dialog`, asked inside its process,
// and in *annotationResult what the annotation service there answers (text_probe.h);
// empty (and a failed check) when the probe does not answer.
std::vector<ProbedName> ProbeAccessibleNames(HWND dialog, LONG* annotationResult);

// Checks every static text and push button of `dialog`: its text, wrapped as the control
// wraps it in its own font, fits where the control draws it, and no character comes out
// as the missing glyph. A failure names the control, its text, the size needed and the
// size it has. `what` names the dialog in the report.
void CheckDrawnTexts(HWND dialog, const std::string& what);

// Checks that the caption's close box shows a cross (the Marlett glyph the system draws
// it with) and not a letter standing in for it: the dark pixels inside the box must be
// there and be symmetric both ways, as a cross is and no letter "r" is.
void CheckCloseBoxDrawn(HWND window, const std::string& what);
