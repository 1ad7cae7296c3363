#include "afx/cstring.h"

#include <cstdarg>
#include <cstdio>

#include "afx/app.h"

CString& CString::operator=(const wchar_t* text) {
  m_text = text ? text : L"";
  return *this;
}

void CString::Format(const wchar_t* format, ...) {
  // The msvcrt functions, not the C99 ones: in them %s is a wide text, as the
  // window code expects.
  va_list args;
  va_start(args, format);
  int length = _vscwprintf(format, args);
  va_end(args);
  if (length < 0) {
    m_text.clear();
    return;
  }
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  va_start(args, format);
  _vsnwprintf(&text[0], text.size(), format, args);
  va_end(args);
  text.resize(static_cast<size_t>(length));
  m_text.swap(text);
}

BOOL CString::LoadString(UINT id) {
  // With a zero buffer size LoadStringW hands out the read-only resource text itself.
  const wchar_t* resource = nullptr;
  int length = ::LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&resource), 0);
  if (length <= 0 || !resource) return FALSE;
  m_text.assign(resource, static_cast<size_t>(length));
  return TRUE;
}
