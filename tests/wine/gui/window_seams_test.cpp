// The main window with the answers wine cannot give replaced (../README.md): a high-contrast
// theme (wine 8 never reports one), the screen-reader names (its annotation service answers
// E_NOTIMPL) and a folder browser that cannot be created. The window is the program's own
// dialog from its own template, run modally on this thread; a second thread looks at it.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/quorvin_dlg.h"
#include "res/resource.h"
#include "screen_pixels.h"

CWinApp g_seamsApp(L"Quorvin");

namespace {

constexpr wchar_t kLabelText[] = L"文件路径（默认文件名）";

class CSeamsDlg : public CQuorvinDlg {
 public:
  std::atomic<bool> m_highContrast{false};
  std::atomic<bool> m_browserFails{false};
  std::vector<std::pair<HWND, std::wstring>> m_names;
  // The named controls that still existed when the names were taken back.
  std::vector<HWND> m_releasedAlive;

 protected:
  bool HighContrastOn() const override { return m_highContrast; }
  void NameControl(HWND control, const wchar_t* name) override {
    m_names.emplace_back(control, name);
  }
  void ReleaseControlNames() override {
    for (const auto& named : m_names) {
      if (::IsWindow(named.first)) m_releasedAlive.push_back(named.first);
    }
  }
  PIDLIST_ABSOLUTE ShowFolderBrowser(BROWSEINFOW* browse) override {
    // A cancelled browser was shown first; one that cannot be created never was.
    if (!m_browserFails) browse->lpfn(nullptr, BFFM_INITIALIZED, 0, browse->lParam);
    return nullptr;
  }
};

// A top-level window of this thread with `caption` (any when null) other than `besides`.
HWND WaitForWindow(DWORD thread, const wchar_t* caption, HWND besides, int tries = 100) {
  struct Search {
    const wchar_t* caption;
    HWND besides;
    HWND found;
  };
  for (int i = 0; i < tries; ++i) {
    Search search = {caption, besides, nullptr};
    ::EnumThreadWindows(
        thread,
        [](HWND window, LPARAM context) -> BOOL {
          Search* s = reinterpret_cast<Search*>(context);
          wchar_t text[128] = {};
          ::GetWindowTextW(window, text, 128);
          if (window == s->besides || !::IsWindowVisible(window)) return TRUE;
          if (s->caption && wcscmp(text, s->caption) != 0) return TRUE;
          s->found = window;
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    ::Sleep(100);
  }
  return nullptr;
}

// The screen's pixels of a window, 0x00RRGGBB, rows from the top.
std::vector<DWORD> PixelsOf(HWND window, int* width) {
  RECT area;
  ::GetWindowRect(window, &area);
  *width = area.right - area.left;
  std::vector<DWORD> pixels = ScreenPixels(area);
  for (DWORD& pixel : pixels) pixel &= 0xFFFFFF;
  return pixels;
}

int Brightness(DWORD pixel) {
  return static_cast<int>(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF)) / 3;
}

// How a text control looks: its ground (the commonest colour) and how many of its pixels
// stand out from that ground by more than a third of the scale.
struct TextLook {
  DWORD ground = 0;
  int inkPixels = 0;
};

TextLook LookOf(HWND control) {
  int width = 0;
  std::vector<DWORD> pixels = PixelsOf(control, &width);
  TextLook look;
  size_t best = 0;
  for (DWORD candidate : pixels) {
    size_t count = 0;
    for (DWORD pixel : pixels) count += pixel == candidate;
    if (count > best) best = count, look.ground = candidate;
    if (best > pixels.size() / 2) break;
  }
  for (DWORD pixel : pixels)
    look.inkPixels += std::abs(Brightness(pixel) - Brightness(look.ground)) > 85;
  return look;
}

// A dark high-contrast scheme: light text on black.
const int kSchemeElements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT, COLOR_BTNFACE, COLOR_BTNTEXT,
                               COLOR_3DFACE};
const COLORREF kDarkScheme[] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255),
                                RGB(0, 0, 0)};
constexpr int kSchemeSize = sizeof(kSchemeElements) / sizeof(kSchemeElements[0]);

void Repaint(HWND dialog) {
  ::RedrawWindow(dialog, nullptr, nullptr,
                 RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::Sleep(500);
}

// One step of a theme's life: the colours and the system's answer change, and the window
// hears of it by WM_SYSCOLORCHANGE (which SetSysColors sends) or WM_THEMECHANGED.
struct ThemeStep {
  const char* what;
  const COLORREF* scheme;  // null: the session's colours
  bool highContrast;
  bool byThemeMessage;
  bool whiteGround;  // today's window; otherwise the theme's colours
};

// Runs the window with the system answering `highContrastAtStart` under `schemeAtStart`
// (null: the session's colours), checks it, then goes through `steps`; restores the colours.
void CheckThroughTheme(bool highContrastAtStart, const COLORREF* schemeAtStart,
                       bool whiteGroundAtStart, const std::vector<ThemeStep>& steps) {
  COLORREF saved[kSchemeSize];
  for (int i = 0; i < kSchemeSize; ++i) saved[i] = ::GetSysColor(kSchemeElements[i]);
  if (schemeAtStart) ::SetSysColors(kSchemeSize, kSchemeElements, schemeAtStart);
  CSeamsDlg dlg;
  dlg.m_highContrast = highContrastAtStart;
  std::thread looker([&, thread = ::GetCurrentThreadId()] {
    HWND dialog = WaitForWindow(thread, L"Corvane Vandrel 2.0", nullptr);
    ASSERT_NE(dialog, nullptr);
    auto check = [&](const char* what, bool whiteGround) {
      Repaint(dialog);
      for (int id : {IDC_STATIC_NOTE1, IDC_STATIC_NOTE2, IDC_STATIC, IDC_EDIT_PATH}) {
        TextLook look = LookOf(::GetDlgItem(dialog, id));
        SCOPED_TRACE(std::string(what) + ", control " + std::to_string(id));
        EXPECT_GT(look.inkPixels, 20) << "text readable on ground " << std::hex << look.ground;
        if (whiteGround) {
          EXPECT_EQ(look.ground, 0xFFFFFFu);
        } else {
          EXPECT_NE(look.ground, 0xFFFFFFu);
        }
      }
    };
    check("at start", whiteGroundAtStart);
    for (const ThemeStep& step : steps) {
      if (step.byThemeMessage) {
        ::SetSysColors(kSchemeSize, kSchemeElements, step.scheme ? step.scheme : saved);
        dlg.m_highContrast = step.highContrast;
        ::SendMessageW(dialog, WM_THEMECHANGED, 0, 0);
      } else {
        dlg.m_highContrast = step.highContrast;
        ::SetSysColors(kSchemeSize, kSchemeElements, step.scheme ? step.scheme : saved);
      }
      check(step.what, step.whiteGround);
    }
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  dlg.DoModal();
  looker.join();
  ::SetSysColors(kSchemeSize, kSchemeElements, saved);
}

TEST(WindowSeams, TextsReadableUnderHighContrastAndTodaysWindowWithout) {
  SCOPED_TRACE("started without a theme");
  CheckThroughTheme(
      false, nullptr, true,
      {
          {"dark high-contrast theme on (WM_THEMECHANGED)", kDarkScheme, true, true, false},
          {"theme off (WM_SYSCOLORCHANGE)", nullptr, false, false, true},
          {"theme on again (WM_SYSCOLORCHANGE)", kDarkScheme, true, false, false},
      });
}

TEST(WindowSeams, HighContrastFromTheStart) {
  CheckThroughTheme(true, kDarkScheme, false,
                    {{"theme off (WM_SYSCOLORCHANGE)", nullptr, false, false, true}});
}

TEST(WindowSeams, PathFieldNamedAfterItsLabelBrowseButtonAfterItsTask) {
  CSeamsDlg dlg;
  HWND field = nullptr, browse = nullptr;
  std::wstring label;
  std::thread closer([&, thread = ::GetCurrentThreadId()] {
    HWND dialog = WaitForWindow(thread, L"Corvane Vandrel 2.0", nullptr);
    ASSERT_NE(dialog, nullptr);
    field = ::GetDlgItem(dialog, IDC_EDIT_PATH);
    browse = ::GetDlgItem(dialog, IDC_BUTTON_BROWSE);
    wchar_t text[64] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, IDC_STATIC), text, 64);
    label = text;
    ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  dlg.DoModal();
  closer.join();
  EXPECT_EQ(label, kLabelText);
  const std::vector<std::pair<HWND, std::wstring>> expected = {{field, kLabelText},
                                                               {browse, kBrowseButtonName}};
  EXPECT_EQ(dlg.m_names, expected);
  EXPECT_EQ(std::wstring(kBrowseButtonName), L"选择保存文件夹");
  EXPECT_EQ(dlg.m_releasedAlive, (std::vector<HWND>{field, browse}))
      << "the names are taken back while the controls still exist";
}

TEST(WindowSeams, BrowserThatCannotBeCreatedIsTold) {
  struct Case {
    bool browserFails;
    const wchar_t* message;  // null: none
  };
  const Case cases[] = {{true, kNoFolderBrowserMessage}, {false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.browserFails ? "no browser" : "browser cancelled");
    CSeamsDlg dlg;
    dlg.m_browserFails = c.browserFails;
    std::wstring shown, field;
    std::thread looker([&, thread = ::GetCurrentThreadId()] {
      HWND dialog = WaitForWindow(thread, L"Corvane Vandrel 2.0", nullptr);
      ASSERT_NE(dialog, nullptr);
      ::PostMessageW(::GetDlgItem(dialog, IDC_BUTTON_BROWSE), BM_CLICK, 0, 0);
      ::Sleep(500);
      // A box that is not to come is looked for only briefly.
      HWND box = WaitForWindow(thread, nullptr, dialog, c.message ? 100 : 5);
      if (box) {
        wchar_t text[128] = {};
        ::GetDlgItemTextW(box, 0xFFFF, text, 128);
        shown = text;
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        ::Sleep(300);
      }
      wchar_t path[128] = {};
      ::GetDlgItemTextW(dialog, IDC_EDIT_PATH, path, 128);
      field = path;
      ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    dlg.DoModal();
    looker.join();
    EXPECT_EQ(shown, c.message ? c.message : L"");
    EXPECT_EQ(field, L"C:\\Vandrel\\ActiveInfo.txt") << "the path field keeps its text";
  }
}

}  // namespace
