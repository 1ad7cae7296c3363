// CString: an owned UTF-16 text, the string type of the window code.
#pragma once

#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  CString(const wchar_t* text)
      : m_text(text ? text : L"") {}  // NOLINT: converts like the platform's

  CString& operator=(const wchar_t* text);

  // The text, valid until the string is next changed.
  const wchar_t* GetString() const { return m_text.c_str(); }
  operator const wchar_t*() const { return m_text.c_str(); }  // NOLINT: used as LPCWSTR
  bool IsEmpty() const { return m_text.empty(); }

  // printf-style formatting with the Windows wide conventions: %s takes a wchar_t text.
  void Format(const wchar_t* format, ...);
  // Replaces the text with string resource id of the program; FALSE (text unchanged)
  // when the program has no such string.
  BOOL LoadString(UINT id);

 private:
  std::wstring m_text;
};
