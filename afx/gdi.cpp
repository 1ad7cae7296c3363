/*
 * Implements the GDI wrappers. Attach deletes any object already held before it takes the new one,
 * so creating a font or brush twice keeps only the latest handle.
 */
#include "afx/gdi.h"

#include <cwchar>

#include "afx/wnd.h"

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  ::DeleteObject(m_hObject);
  m_hObject = nullptr;
  return TRUE;
}

BOOL CGdiObject::Attach(HGDIOBJ object) {
  if (!object) return FALSE;
  DeleteObject();
  m_hObject = object;
  return TRUE;
}

BOOL CFont::CreatePointFont(int pointSize, const wchar_t* faceName, CDC* pDC) {
  LOGFONTW font = {};
  font.lfCharSet = DEFAULT_CHARSET;
  if (faceName) wcsncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
  // Without a CDC, the screen's device context is borrowed only to read its pixels per inch, and
  // it is released before the font is created.
  HDC screen = pDC ? nullptr : ::GetDC(nullptr);
  HDC dc = pDC ? pDC->GetSafeHdc() : screen;
  // Tenths of a point to pixels, rounded to the nearest pixel; negative selects by
  // character height rather than cell height.
  font.lfHeight = -::MulDiv(::GetDeviceCaps(dc, LOGPIXELSY), pointSize, 720);
  if (screen) ::ReleaseDC(nullptr, screen);
  // At 96 pixels per inch, 110 tenths gives -MulDiv(96, 110, 720) = -15. A failed creation returns
  // FALSE and keeps any font held before.
  return Attach(::CreateFontIndirectW(&font));
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->GetSafeHwnd()) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }
