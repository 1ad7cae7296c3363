/*
 * Copies a screen rectangle into a 32-bit top-down DIB section with BitBlt and returns its pixels
 * as a vector, releasing every GDI object it made.
 */
#include "screen_pixels.h"

std::vector<DWORD> ScreenPixels(const RECT& area) {
  int width = area.right - area.left, height = area.bottom - area.top;
  // An empty or inverted rectangle gives an empty vector, which callers take as nothing read.
  if (width <= 0 || height <= 0) return {};
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
  const DWORD* first = static_cast<const DWORD*>(bits);
  // Copied out before DeleteObject frees the bitmap and the bits it owns.
  std::vector<DWORD> pixels(first, first + static_cast<size_t>(width) * height);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return pixels;
}
