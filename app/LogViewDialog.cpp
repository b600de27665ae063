#include "app/LogViewDialog.h"

#include "app/AboutDialog.h"
#include "app/FileChooser.h"
#include "chart/ChartLauncher.h"
#include "datalog/LogFormat.h"
#include "datalog/LogListing.h"
#include "datalog/LogRepair.h"
#include "platform/ui/DialogKeys.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"

namespace {

// Pairs of display name and pattern, ended by an empty text.
constexpr char kLogFilter[] = "Data log files\0*.dat\0All files\0*.*\0";

}  // namespace

BEGIN_MESSAGE_MAP(CLogViewDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_FIX_DATA, OnFixData)
ON_COMMAND(ID_VIEW_CHART, OnChart)
END_MESSAGE_MAP()

namespace {

// The application's icon; a program that shows the dialog without the
// application object (a tool, a benchmark) gets it from the resources alike.
HICON LoadMainIcon() {
    const CWinApp* app = AfxGetApp();
    return app != nullptr ? app->LoadIcon(IDR_MAINFRAME) : AfxLoadIcon(IDR_MAINFRAME);
}

}  // namespace

CLogViewDialog::CLogViewDialog(CWnd* pParent)
    : CDialog(IDD_MAIN, pParent), m_hIcon(LoadMainIcon()) {}

CLogViewDialog::~CLogViewDialog() {
    CloseLogChart(this);
}

void CLogViewDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOG_LIST, m_wndList);
}

BOOL CLogViewDialog::OnInitDialog() {
    CDialog::OnInitDialog();

    if (CMenu* pSysMenu = GetSystemMenu(FALSE)) {
        CString strAboutMenu;
        strAboutMenu.LoadString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    m_wndList.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    m_wndList.SetColumns(kLogColumnSpec);
    AddCommandShortcut(*this, "Ctrl+G", ID_VIEW_CHART);
    return TRUE;
}

void CLogViewDialog::OnSysCommand(UINT nID, LPARAM lParam) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDialog dlgAbout;
        dlgAbout.DoModal();
    } else {
        Default();
    }
}

void CLogViewDialog::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    const int cxIcon = GetSystemMetrics(SM_CXICON);
    const int cyIcon = GetSystemMetrics(SM_CYICON);
    RECT rect;
    GetClientRect(&rect);
    const int x = (rect.right - rect.left - cxIcon + 1) / 2;
    const int y = (rect.bottom - rect.top - cyIcon + 1) / 2;
    DrawIcon(dc.GetSafeHdc(), x, y, m_hIcon);
}

HCURSOR CLogViewDialog::OnQueryDragIcon() {
    return m_hIcon;
}

void CLogViewDialog::OnOK() {
    InitTimeBase();
    CFileChooser chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLogFilter,
                         this);
    m_strPath.Empty();
    if (chooser.RunDialog() == IDOK) {
        if (LPSTR pos = chooser.GetPathStart()) {
            m_strPath = chooser.GetNextPath(pos);
        }
    }
    if (m_strPath.IsEmpty()) {
        return;
    }
    // The list is emptied before the file is opened; the title follows only
    // when the file could be opened.
    if (ListLogFile(m_strPath, m_wndList)) {
        SetWindowText(m_strPath);
        m_strListedPath = m_strPath;
    }
}

// The chart reads the listed log again by itself; a click on one of its points picks
// that record's row.
void CLogViewDialog::OnChart() {
    if (m_strListedPath.IsEmpty()) {
        return;
    }
    ShowLogChart(this, m_strListedPath,
                 [this](int64_t nRecord) { SelectOnlyRow(m_wndList, static_cast<int>(nRecord)); });
}

void CLogViewDialog::OnFixData() {
    RepairLogFile(m_strPath);
}
