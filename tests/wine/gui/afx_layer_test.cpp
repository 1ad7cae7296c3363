// The MFC-compatible layer on its own, under wine: message-map dispatch order, the
// control-colour entry, CString formatting, the point-font conversion and data
// exchange without a length limit.
#include <gtest/gtest.h>

#include <cwchar>
#include <string>

#include "afx/afx.h"

namespace {

// Records which handler ran.
class CBaseTarget : public CCmdTarget {
 public:
  // Empty until a handler runs, so the unhandled case expects "".
  std::string m_ran;

 protected:
  void OnFirst() { m_ran = "base first"; }
  void OnSecond() { m_ran = "base second"; }

  DECLARE_MESSAGE_MAP()
};

// Id 1 has both a command entry and an EN_CHANGE entry. The notification code alone decides which
// one runs.
BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
ON_COMMAND(1, OnFirst)
ON_COMMAND(2, OnSecond)
ON_CONTROL(EN_CHANGE, 1, OnSecond)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
 protected:
  void OnSecondHere() { m_ran = "derived second"; }
  void OnSecondAgain() { m_ran = "derived second again"; }
  HBRUSH OnCtlColor(CDC*, CWnd*, UINT) { return nullptr; }

  DECLARE_MESSAGE_MAP()
};

// BN_CLICKED is 0, the code ON_COMMAND matches, so both entries for id 2 match a click and the
// earlier ON_BN_CLICKED is expected to win.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
ON_BN_CLICKED(2, OnSecondHere)
ON_COMMAND(2, OnSecondAgain)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(MessageMap, TheFirstMatchingEntryRunsMostDerivedMapFirst) {
  struct Case {
    UINT id;
    int code;
    BOOL handled;
    const char* ran;
  } const cases[] = {
      {2, BN_CLICKED, TRUE, "derived second"},  // derived map, first of its two entries
      {1, BN_CLICKED, TRUE, "base first"},      // not in the derived map: the base's
      {1, EN_CHANGE, TRUE, "base second"},      // the notification code is matched too
      {3, BN_CLICKED, FALSE, ""},               // nobody's
  };
  for (const Case& c : cases) {
    // A fresh target for each case keeps m_ran from carrying over between cases.
    CDerivedTarget target;
    EXPECT_EQ(target.OnCmdMsg(c.id, c.code), c.handled) << c.id;
    EXPECT_EQ(target.m_ran, c.ran) << c.id;
  }
}

TEST(MessageMap, OneControlColourEntryTakesEveryControlColourMessage) {
  CDerivedTarget target;
  // WM_CTLCOLORMSGBOX through WM_CTLCOLORSTATIC are consecutive message numbers, so this covers
  // all seven control-colour messages with one entry.
  for (UINT message = WM_CTLCOLORMSGBOX; message <= WM_CTLCOLORSTATIC; ++message) {
    EXPECT_NE(target.FindMessageEntry(message, 0, 0), nullptr) << message;
  }
  EXPECT_EQ(target.FindMessageEntry(WM_PAINT, 0, 0), nullptr);
  CBaseTarget base;
  EXPECT_EQ(base.FindMessageEntry(WM_CTLCOLORSTATIC, 0, 0), nullptr);
}

TEST(CString, FormatUsesWideTextsAndHasNoLengthLimit) {
  CString text;
  text.Format(L"%s\\%s", L"C:\\", L"ActiveInfo.txt");
  // "C:\" plus the format's own backslash gives two backslashes before the file name.
  EXPECT_STREQ(text, L"C:\\\\ActiveInfo.txt");
  text.Format(L"%d-%s", 42, L"中文");
  EXPECT_STREQ(text, L"42-中文");
  std::wstring longFolder(3000, L'a');
  text.Format(L"%s\\%s", longFolder.c_str(), L"ActiveInfo.txt");
  // 3000 folder characters plus one backslash plus the 14 of ActiveInfo.txt make 15 more.
  EXPECT_EQ(std::wcslen(text), 3000u + 15);
}

TEST(CString, LoadStringLeavesTheTextWhenThereIsNoSuchString) {
  CString text(L"kept");
  // The id 65000 is taken to have no string resource in this test program.
  EXPECT_FALSE(text.LoadString(65000));
  EXPECT_STREQ(text, L"kept");
}

TEST(CFont, PointFontIsTenthsOfAPointRoundedToWholePixels) {
  CFont font;
  ASSERT_TRUE(font.CreatePointFont(110, L"微软雅黑"));
  LOGFONTW logFont = {};
  ASSERT_TRUE(GetObjectW(font.GetSafeHandle(), sizeof(logFont), &logFont));
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Tenths of a point become pixels as dpi × 110 / 720. At 96 dpi that is 14.67, which MulDiv
  // rounds to 15, made negative to ask for character height.
  EXPECT_EQ(logFont.lfHeight, -MulDiv(dpi, 110, 720));
  if (dpi == 96) {
    EXPECT_EQ(logFont.lfHeight, -15);
  }
  EXPECT_STREQ(logFont.lfFaceName, L"微软雅黑");
  EXPECT_EQ(logFont.lfCharSet, DEFAULT_CHARSET);
  EXPECT_EQ(logFont.lfWeight, 0);
  EXPECT_EQ(logFont.lfWidth, 0);
  EXPECT_FALSE(logFont.lfItalic || logFont.lfUnderline || logFont.lfStrikeOut);
}

TEST(DDX_Text, ExchangesTheWholeTextBothWays) {
  HWND parent = CreateWindowExW(0, L"Static", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  CreateWindowExW(0, L"Edit", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 50, 20, parent,
                  reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  CWnd dialog(parent);
  for (const std::wstring& value :
       {std::wstring(), std::wstring(L"C:\\Vandrel\\ActiveInfo.txt"), std::wstring(5000, L'路')}) {
    CString member(value.c_str());
    // FALSE copies the member into the control and TRUE copies it back. back starts as "stale", so
    // an empty result shows it was overwritten.
    CDataExchange toControls(&dialog, FALSE);
    DDX_Text(&toControls, 1000, member);
    CString back(L"stale");
    CDataExchange fromControls(&dialog, TRUE);
    DDX_Text(&fromControls, 1000, back);
    EXPECT_EQ(back.GetString(), value);
  }
  DestroyWindow(parent);
}

}  // namespace
