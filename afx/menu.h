// CMenu: wraps a menu handle it does not own (the system menu belongs to its window).
#pragma once

#include <windows.h>

class CMenu {
 public:
  explicit CMenu(HMENU menu = nullptr) : m_hMenu(menu) {}

  // Adds an item at the end: MF_STRING with `text`, or MF_SEPARATOR.
  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, const wchar_t* text = nullptr) {
    return ::AppendMenuW(m_hMenu, flags, id, text);
  }

  HMENU m_hMenu;
};
