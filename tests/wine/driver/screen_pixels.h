// What the screen shows, read back for the window tests.
#pragma once

#include <windows.h>

#include <vector>

// The screen's pixels in `area` (screen coordinates), top row first, 0x00RRGGBB each.
std::vector<DWORD> ScreenPixels(const RECT& area);
