// The main window: two notes, the path field with its folder browser, and the
// generate button that writes the activation information file.
#pragma once

#include <shlobj.h>

#include "afx/afx.h"
#include "device/machine_emulation.h"

struct IAccPropServices;

class CQuorvinDlg : public CDialogEx {
 public:
  explicit CQuorvinDlg(CWnd* pParent = nullptr);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  // Font and texts of the notes, the path label and the path field.
  void InitControls();
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnPaint();
  HCURSOR OnQueryDragIcon();
  void OnGenerateClicked();
  // White ground everywhere; the notes and the label draw transparently on it. Under a
  // high-contrast theme, the system's colours instead.
  HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  void OnBrowseClicked();
  // The folder the user picks, or the empty text when none (cancelled, not a folder
  // of the file system, or no browser could be shown: the user is told so).
  CString BrowseForFolder();
  // A high-contrast theme turned on or off while the window is open.
  void OnSysColorChange();
  LRESULT OnThemeChanged();
  // Gives back the controls' screen-reader names.
  void OnDestroy();

  // What the system answers and does where wine cannot show it; the window tests replace
  // these (tests/wine/README.md).
  // True when the system runs a high-contrast theme (SPI_GETHIGHCONTRAST).
  virtual bool HighContrastOn() const;
  // Gives `control` the name screen readers announce (oleacc's dynamic annotation).
  virtual void NameControl(HWND control, const wchar_t* name);
  // Takes back every name NameControl gave.
  virtual void ReleaseControlNames();
  // SHBrowseForFolderW; browse->lpfn tells when the browser was shown.
  virtual PIDLIST_ABSOLUTE ShowFolderBrowser(BROWSEINFOW* browse);
  // What IsWow64Process2 says of this process (ReadProcessMachines): whether the processor
  // text is an x64 emulator's. Wine runs on x64 only; no window test replaces it yet, the
  // note's decision and words are tested natively (messages/).
  virtual MachineAnswer ProcessMachines() const;

  DECLARE_MESSAGE_MAP()

 private:
  // Names the path field after its label and the browse button after what it does: the
  // template's order puts the label after the field, so the system finds no name for it.
  void NameControls();
  void FollowHighContrast();

  HICON m_hIcon;
  CBrush m_whiteBrush;
  CString m_strFilePath;
  bool m_highContrast = false;
  IAccPropServices* m_accPropServices = nullptr;
  HWND m_namedControls[2] = {};
};

// Font of the two notes and the path label, for the whole process.
extern CFont g_textFont;

// The browse button's name for screen readers, and the message when no folder browser can
// be shown (a Windows without the desktop experience).
extern const wchar_t kBrowseButtonName[];
extern const wchar_t kNoFolderBrowserMessage[];
