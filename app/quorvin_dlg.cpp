#include "app/quorvin_dlg.h"

#include <shlobj.h>

#include "activation/pipeline.h"
#include "activation/win32/ui_text.h"
#include "activation/win32/win32_device_facts.h"
#include "activation/win32/win32_file_store.h"
#include "app/about_dlg.h"
#include "app/quorvin_app.h"
#include "res/resource.h"

CFont g_textFont;

namespace {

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

  // The one 32 x 32 icon serves as both the large and the small icon.
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);

  InitControls();
  m_whiteBrush.CreateSolidBrush(RGB(255, 255, 255));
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
  CWin32DeviceFacts facts;
  CBuiltInKeySealer sealer;
  CWin32FileStore store;
  CWindowMessageSink sink(*this);
  GenerateFromPathField(m_strFilePath, facts, sealer, store, sink);
}

HBRUSH CQuorvinDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialogEx::OnCtlColor(pDC, pWnd, nCtlColor);
  int id = pWnd->GetDlgCtrlID();
  if (id == IDC_STATIC_NOTE1 || id == IDC_STATIC_NOTE2 || id == IDC_STATIC) {
    pDC->SetBkMode(TRANSPARENT);
  }
  return m_whiteBrush;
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

  PIDLIST_ABSOLUTE item = ::SHBrowseForFolderW(&browse);
  if (item && ::SHGetPathFromIDListW(item, path)) result = path;
  if (item) ::CoTaskMemFree(item);
  return result;
}
