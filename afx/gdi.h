// GDI objects and device contexts. A CGdiObject owns its handle and deletes it when
// it is destroyed; a CDC only wraps a device context that someone else releases.
#pragma once

#include <windows.h>

class CWnd;

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() { DeleteObject(); }

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  // Deletes the owned object, if any; FALSE when there was none.
  BOOL DeleteObject();

 protected:
  // Takes ownership of `object` (deleting the one held before); FALSE for null.
  BOOL Attach(HGDIOBJ object);

  HGDIOBJ m_hObject = nullptr;
};

class CFont : public CGdiObject {
 public:
  // A font of `pointSize` tenths of a point on `pDC` (the screen when null): height
  // -MulDiv(vertical pixels per inch, pointSize, 720), DEFAULT_CHARSET, all else zero.
  BOOL CreatePointFont(int pointSize, const wchar_t* faceName, class CDC* pDC = nullptr);
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
};

class CBrush : public CGdiObject {
 public:
  BOOL CreateSolidBrush(COLORREF color);
  operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }  // NOLINT
};

class CDC {
 public:
  explicit CDC(HDC hdc = nullptr) : m_hDC(hdc) {}
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() = default;

  HDC GetSafeHdc() const { return m_hDC; }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

 protected:
  HDC m_hDC;
};

// BeginPaint for the window's lifetime of one WM_PAINT; EndPaint when destroyed.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;

 private:
  PAINTSTRUCT m_ps;
  HWND m_hWnd;
};

struct CRect : RECT {
  CRect() : RECT{0, 0, 0, 0} {}
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  operator RECT*() { return this; }  // NOLINT: passed where the platform wants LPRECT
};
