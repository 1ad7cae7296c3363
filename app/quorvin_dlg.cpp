#include "app/quorvin_dlg.h"

#include <oleacc.h>
#include <shlobj.h>

#include <string>
#include <vector>

#include "activation/pipeline.h"
#include "activation/win32/ui_text.h"
#include "activation/win32/win32_device_facts.h"
#include "activation/win32/win32_file_store.h"
#include "app/about_dlg.h"
#include "app/quorvin_app.h"
#include "device/win32/device_readers.h"
#include "messages/identity_warning.h"
#include "res/resource.h"

CFont g_textFont;

const wchar_t kBrowseButtonName[] = L"选择保存文件夹";
const wchar_t kNoFolderBrowserMessage[] =
    L"无法打开文件夹浏览器，请在文件路径框中直接输入文件路径！";

namespace {

// oleacc's annotation service and the name property. mingw-w64 10's headers declare the
// interface but not the class, so all three identifiers are spelt out here: nothing of
// oleacc is linked, and COM loads it by its registered System32 path.
const CLSID kClsidAccPropServices = {
    0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const IID kIidAccPropServices = {
    0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const MSAAPROPID kPropIdAccName = {
    0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};

// The browser tells it was shown; lParam points to the flag.
int CALLBACK NoteBrowserShown(HWND, UINT message, LPARAM, LPARAM shown) {
  if (message == BFFM_INITIALIZED) *reinterpret_cast<bool*>(shown) = true;
  return 0;
}

// Shows the pipeline's message in an application message box owned by the window.
class CWindowMessageSink : public CMessageSink {
 public:
  explicit CWindowMessageSink(CWnd& owner) : m_owner(owner) {}

  void ShowMessage(GenerationOutcome, const char* utf8Text) override {
    m_owner.MessageBox(FromUtf8(utf8Text).c_str());
  }

 private:
  CWnd& m_owner;
};

}  // namespace

CQuorvinDlg::CQuorvinDlg(CWnd* pParent) : CDialogEx(IDD_MAIN_DIALOG, pParent) {
  m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME);
}

void CQuorvinDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_EDIT_PATH, m_strFilePath);
}

BEGIN_MESSAGE_MAP(CQuorvinDlg, CDialogEx)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_BUTTON_GENERATE, OnGenerateClicked)
ON_WM_CTLCOLOR()
ON_BN_CLICKED(IDC_BUTTON_BROWSE, OnBrowseClicked)
ON_WM_SYSCOLORCHANGE()
ON_WM_THEMECHANGED()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CQuorvinDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();

  CMenu* systemMenu = GetSystemMenu(FALSE);
  if (systemMenu) {
    CString aboutItem;
    aboutItem.LoadString(IDS_ABOUTBOX);
    if (!aboutItem.IsEmpty()) {
      systemMenu->AppendMenu(MF_SEPARATOR);
      systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutItem);
    }
  }

  // The one 32 x 32 icon serves as both the large and the small icon. The small one first:
  // a window given only a large icon has a small copy made of it, at once thrown away.
  SetIcon(m_hIcon, FALSE);
  SetIcon(m_hIcon, TRUE);

  InitControls();
  NameControls();
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
  m_highContrast = HighContrastOn();
  return TRUE;
}

void CQuorvinDlg::InitControls() {
  g_textFont.CreatePointFont(110, L"微软雅黑");
  GetDlgItem(IDC_STATIC_NOTE1)->SetFont(&g_textFont, TRUE);
  GetDlgItem(IDC_STATIC_NOTE2)->SetFont(&g_textFont, TRUE);
  // -1 finds the path label: it precedes the logo picture in the template.
  GetDlgItem(IDC_STATIC)->SetFont(&g_textFont, TRUE);

  SetDlgItemText(IDC_STATIC_NOTE1, L"1.激活信息文件是设备授权的唯一凭证，用于生成离线授权文件；");
  SetDlgItemText(IDC_STATIC_NOTE2, L"2.在开发者中心上传激活信息文件生成SDK激活所需的授权文件；");
  SetDlgItemText(IDC_STATIC, L"文件路径（默认文件名）");
  SetDlgItemText(IDC_EDIT_PATH, kDefaultActivationPath);
}

void CQuorvinDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg aboutDlg;
    aboutDlg.DoModal();
  } else {
    CDialogEx::OnSysCommand(nID, lParam);
  }
}

void CQuorvinDlg::OnPaint() {
  if (!IsIconic()) {
    CDialogEx::OnPaint();
    return;
  }
  CPaintDC dc(this);
  SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
  int cxIcon = ::GetSystemMetrics(SM_CXICON);
  int cyIcon = ::GetSystemMetrics(SM_CYICON);
  CRect rect;
  GetClientRect(&rect);
  int x = (rect.Width() - cxIcon + 1) / 2;
  int y = (rect.Height() - cyIcon + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CQuorvinDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }

void CQuorvinDlg::OnGenerateClicked() {
  UpdateData(TRUE);
  CWin32DeviceFacts platformFacts;
  CAddressKeepingFacts facts(platformFacts);
  CBuiltInKeySealer sealer;
  CWin32FileStore store;
  CWindowMessageSink sink(*this);
  if (GenerateFromPathField(m_strFilePath, facts, sealer, store, sink) !=
      GenerationOutcome::kSuccess) {
    return;
  }
  // The outcome box stays as it is; a file that may not last, or whose processor text is
  // an emulator's, gets a warning of its own, in the front-end's words.
  const CliLanguage language = LanguageOfUiLanguage(::GetUserDefaultUILanguage());
  std::vector<std::wstring> lines =
      AddressWarningLines(facts.deviceAddress(), facts.firstAddress(), language);
  for (const std::wstring& line :
       ProcessorNoteLines(X64EmulationOf(ProcessMachines()), facts.cpuModel(), language)) {
    lines.push_back(line);
  }
  std::wstring warning;
  for (const std::wstring& line : lines) {
    if (!warning.empty()) warning += L"\n";
    warning += line;
  }
  if (!warning.empty()) MessageBox(warning.c_str(), nullptr, MB_OK | MB_ICONWARNING);
}

HBRUSH CQuorvinDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH systemBrush = CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  // The platform's brush and text colour are the theme's: white ground would hide its
  // light text.
  if (m_highContrast) return systemBrush;
  int id = pWnd->GetDlgCtrlID();
  if (id == IDC_STATIC_NOTE1 || id == IDC_STATIC_NOTE2 || id == IDC_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
  }
  return m_whiteBrush;
}

void CQuorvinDlg::OnSysColorChange() {
  CDialogEx::OnSysColorChange();
  FollowHighContrast();
}

LRESULT CQuorvinDlg::OnThemeChanged() {
  LRESULT result = CDialogEx::OnThemeChanged();
  FollowHighContrast();
  return result;
}

void CQuorvinDlg::FollowHighContrast() {
  const bool on = HighContrastOn();
  if (on == m_highContrast) return;
  m_highContrast = on;
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

bool CQuorvinDlg::HighContrastOn() const {
  HIGHCONTRASTW contrast = {};
  contrast.cbSize = sizeof(contrast);
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
         (contrast.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

void CQuorvinDlg::OnDestroy() {
  ReleaseControlNames();
  CDialogEx::OnDestroy();
}

void CQuorvinDlg::NameControls() {
  HWND label = ::GetDlgItem(m_hWnd, IDC_STATIC);
  std::wstring labelText(static_cast<size_t>(::GetWindowTextLengthW(label)) + 1, L'\0');
  labelText.resize(static_cast<size_t>(
      ::GetWindowTextW(label, &labelText[0], static_cast<int>(labelText.size()))));
  NameControl(::GetDlgItem(m_hWnd, IDC_EDIT_PATH), labelText.c_str());
  NameControl(::GetDlgItem(m_hWnd, IDC_BUTTON_BROWSE), kBrowseButtonName);
}

void CQuorvinDlg::NameControl(HWND control, const wchar_t* name) {
  if (!m_accPropServices &&
      FAILED(::CoCreateInstance(kClsidAccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                kIidAccPropServices,
                                reinterpret_cast<void**>(&m_accPropServices)))) {
    // No annotation service: the controls keep the system's names.
    m_accPropServices = nullptr;
    return;
  }
  if (FAILED(m_accPropServices->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT),
                                               CHILDID_SELF, kPropIdAccName, name))) {
    return;
  }
  for (HWND& named : m_namedControls) {
    if (!named) {
      named = control;
      break;
    }
  }
}

void CQuorvinDlg::ReleaseControlNames() {
  if (!m_accPropServices) return;
  MSAAPROPID name = kPropIdAccName;
  for (HWND& named : m_namedControls) {
    if (named) {
      m_accPropServices->ClearHwndProps(named, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                        &name, 1);
    }
    named = nullptr;
  }
  m_accPropServices->Release();
  m_accPropServices = nullptr;
}

MachineAnswer CQuorvinDlg::ProcessMachines() const { return ReadProcessMachines(); }

PIDLIST_ABSOLUTE CQuorvinDlg::ShowFolderBrowser(BROWSEINFOW* browse) {
  return ::SHBrowseForFolderW(browse);
}

void CQuorvinDlg::OnBrowseClicked() {
  CString folder = BrowseForFolder();
  if (folder.IsEmpty()) return;
  m_strFilePath.Format(L"%s\\%s", folder.GetString(), L"ActiveInfo.txt");
  UpdateData(FALSE);
}

CString CQuorvinDlg::BrowseForFolder() {
  wchar_t path[MAX_PATH] = {};
  CString result;

  BROWSEINFOW browse = {};
  browse.hwndOwner = nullptr;
  browse.pidlRoot = nullptr;
  browse.pszDisplayName = nullptr;
  browse.lpszTitle = L"请选择一个文件夹：";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN | BIF_EDITBOX | BIF_NEWDIALOGSTYLE;
  // Cancelling and a browser that never came up (no shell, as on Server Core) both give
  // no item; only the second is told.
  bool shown = false;
  browse.lpfn = &NoteBrowserShown;
  browse.lParam = reinterpret_cast<LPARAM>(&shown);

  PIDLIST_ABSOLUTE item = ShowFolderBrowser(&browse);
  if (item && ::SHGetPathFromIDListW(item, path)) result = path;
  if (item) ::CoTaskMemFree(item);
  if (!item && !shown) MessageBox(kNoFolderBrowserMessage);
  return result;
}
