#include "app/LogViewDialog.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <string>

#include "app/AboutDialog.h"
#include "app/FileChooser.h"
#include "app/OutcomeText.h"
#include "chart/ChartLauncher.h"
#include "datalog/LogFormat.h"
#include "datalog/LogListing.h"
#include "datalog/LogRepair.h"
#include "platform/ui/Icon.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowAdditions.h"
#include "res/Resource.h"

namespace {

// The folder part of a path ("" for a bare name); the root stays "/".
std::string FolderOf(const std::string& strPath) {
    const size_t nSlash = strPath.rfind('/');
    if (nSlash == std::string::npos) {
        return {};
    }
    return nSlash == 0 ? "/" : strPath.substr(0, nSlash);
}

// Pairs of display name and pattern, ended by an empty text.
constexpr char kLogFilter[] = "Data log files\0*.dat\0All files\0*.*\0";

// As the template places them at its first size: the list takes all new room, "瀏覽"
// and "取消" stay at the top of the right-hand strip, "Fix Data" level with the list's
// lower edge.
constexpr ControlAnchor kAnchors[] = {
    {IDC_LOG_LIST, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM},
    {IDOK, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDCANCEL, ANCHOR_TOP | ANCHOR_RIGHT},
    {IDC_FIX_DATA, ANCHOR_BOTTOM | ANCHOR_RIGHT},
};

// The list's context menu, top to bottom; a command of 0 is a separator.
struct ListMenuEntry {
    UINT nID;
    UINT nTextID;
    const char* pszShortcut;
};
constexpr ListMenuEntry kListMenu[] = {
    {ID_EDIT_COPY, IDS_MENU_COPY, "Ctrl+C"},
    {ID_EDIT_SELECT_ALL, IDS_MENU_SELECT_ALL, "Ctrl+A"},
    {0, 0, ""},
    {ID_FILE_EXPORT_CSV, IDS_MENU_EXPORT_CSV, ""},
    {ID_VIEW_CHART, IDS_MENU_CHART, "Ctrl+G"},
    {0, 0, ""},
    {ID_APP_ABOUT, IDS_MENU_ABOUT, ""},
};

CString LoadText(UINT nID) {
    CString str;
    str.LoadString(nID);
    return str;
}

// Hands the listing's rows to the report list.
class ListSink final : public LogRowSink {
public:
    explicit ListSink(CSortListCtrl& list) : m_list(list) {}
    void DeleteAllRows() override { m_list.DeleteAllRows(); }
    // The list refuses a row only when it cannot keep its texts: the listing then stops
    // there as out of memory, rather than going on with rows that have no texts.
    void AddRow(const char* const* t) override {
        if (m_list.AddRow(t[0], t[1], t[2], t[3], t[4], t[5], t[6]) < 0) {
            throw std::bad_alloc();
        }
    }

private:
    CSortListCtrl& m_list;
};

// The path as the file dialog gives it: absolute, without "." steps.
CString AbsolutePath(LPCSTR pszPath) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(pszPath, error);
    return error ? CString(pszPath) : CString(path.lexically_normal().c_str());
}

// The export's first proposal: the log's path with ".csv" for its extension.
CString CsvNameFor(const CString& strLogPath) {
    if (strLogPath.IsEmpty()) {
        return {};
    }
    std::filesystem::path path(strLogPath.GetString());
    path.replace_extension(".csv");
    return CString(path.c_str());
}

}  // namespace

BEGIN_MESSAGE_MAP(CLogViewDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_BN_CLICKED(IDC_FIX_DATA, OnFixData)
ON_COMMAND(ID_VIEW_CHART, OnChart)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_FILE_EXPORT_CSV, OnExportCsv)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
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

    EnableDialogResizing(*this, kAnchors);
    AcceptFileDrops(*this, [this](const CString& strPath) { OpenLog(strPath); });
    BuildListMenu();
    if (!m_strStartPath.IsEmpty()) {
        OpenLog(AbsolutePath(m_strStartPath));
    }
    // FALSE: the focus was given to the list, and stays there.
    return m_wndList.GetItemCount() == 0;
}

void CLogViewDialog::BuildListMenu() {
    std::vector<ContextMenuItem> items;
    for (const ListMenuEntry& entry : kListMenu) {
        items.push_back(
            {entry.nID, entry.nID != 0 ? LoadText(entry.nTextID) : CString(), entry.pszShortcut});
    }
    SetContextMenu(m_wndList, items);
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
    // The next log is most often a neighbour of the one listed: start in its folder.
    const std::string strFolder = FolderOf(m_strListedPath.GetString());
    if (!strFolder.empty()) {
        chooser.m_openFileName.lpstrInitialDir = strFolder.c_str();
    }
    m_strPath.Empty();
    if (chooser.RunDialog() == IDOK) {
        if (LPSTR pos = chooser.GetPathStart()) {
            m_strPath = chooser.GetNextPath(pos);
        }
    }
    // A cancelled chooser is the user's own choice: nothing to say.
    if (m_strPath.IsEmpty()) {
        return;
    }
    const ListResult result = ListChosenLog();
    const Outcome outcome = ListingOutcome(result, m_strPath);
    Tell(outcome.strText, outcome.nIcon);
    FocusList();
}

void CLogViewDialog::OpenLog(const CString& strPath) {
    InitTimeBase();
    m_strPath = strPath;
    if (m_strPath.IsEmpty()) {
        return;
    }
    const ListResult result = ListChosenLog();
    const Outcome outcome = ListingOutcome(result, m_strPath);
    Tell(outcome.strText, outcome.nIcon);
    FocusList();
}

void CLogViewDialog::FocusList() {
    // Keys work on the list the moment a log is listed, from its first row.
    if (m_wndList.GetItemCount() > 0) {
        m_wndList.SetItemState(0, LVIS_FOCUSED, LVIS_FOCUSED);
        m_wndList.SetFocus();
    }
}

ListResult CLogViewDialog::ListChosenLog() {
    // The list is emptied before the file is opened; the title follows only
    // when the file could be opened.
    ListSink sink(m_wndList);
    const ListResult result = ListLogRecords(m_strPath, sink);
    if (result.status != ListStatus::NoKind && result.status != ListStatus::OpenFailed) {
        SetWindowText(m_strPath);
        m_strListedPath = m_strPath;
    }
    // An open chart shows what the list shows: the new log, or nothing.
    if (result.status == ListStatus::Listed) {
        FollowLogChart(this, m_strListedPath);
    } else if (result.status != ListStatus::NoKind) {
        FollowLogChart(this, nullptr);
    }
    m_recordRowData.clear();
    try {
        const int nRows = m_wndList.GetItemCount();
        m_recordRowData.reserve(static_cast<size_t>(nRows));
        for (int i = 0; i < nRows; ++i) {
            m_recordRowData.push_back(m_wndList.GetItemData(i));
        }
    } catch (const std::bad_alloc&) {
        m_recordRowData.clear();  // the chart then picks rows by file position
    }
    return result;
}

int CLogViewDialog::RowOfRecord(int64_t nRecord) const {
    if (nRecord < 0 || static_cast<uint64_t>(nRecord) >= m_recordRowData.size()) {
        return static_cast<int>(nRecord);
    }
    const DWORD_PTR data = m_recordRowData[static_cast<size_t>(nRecord)];
    const int nRows = m_wndList.GetItemCount();
    for (int i = 0; i < nRows; ++i) {
        if (m_wndList.GetItemData(i) == data) {
            return i;
        }
    }
    return static_cast<int>(nRecord);
}

void CLogViewDialog::Tell(const CString& strText, UINT nIcon) {
    if (!strText.IsEmpty()) {
        MessageBox(strText, LoadText(IDS_MESSAGE_CAPTION), MB_OK | nIcon);
    }
}

// The chart reads the listed log again by itself, and follows each new listing; a click on
// one of its points picks that record's row.
void CLogViewDialog::OnChart() {
    if (m_strListedPath.IsEmpty()) {
        return;
    }
    ShowLogChart(this, m_strListedPath,
                 [this](int64_t nRecord) { SelectOnlyRow(m_wndList, RowOfRecord(nRecord)); });
}

void CLogViewDialog::OnFixData() {
    if (m_strPath.IsEmpty()) {
        Tell(LoadText(IDS_FIX_NO_PATH), MB_ICONINFORMATION);
        return;
    }
    const RepairReport report = RepairLogFile(m_strPath);  // reports memory failures itself
    // The repaired rows are shown before the message, as a Browse of the path shows them.
    Outcome relisted;
    if (RepairChangedTheLog(report)) {
        InitTimeBase();
        relisted = ListingOutcome(ListChosenLog(), m_strPath);
    }
    const Outcome outcome = RepairOutcome(report, m_strPath);
    Tell(outcome.strText, outcome.nIcon);
    Tell(relisted.strText, relisted.nIcon);
}

bool CLogViewDialog::WriteShownRows(OutputBuffer& out, ListingFormat format, bool bSelectedOnly) {
    ListingWriter writer(format, out);
    writer.DeleteAllRows();  // the heading line
    char szTexts[kLogColumnCount][LogRowTexts::kTextSize];
    const char* pszTexts[kLogColumnCount];
    for (int col = 0; col < kLogColumnCount; ++col) {
        pszTexts[col] = szTexts[col];
    }
    const int nRows = m_wndList.GetItemCount();
    int row = bSelectedOnly ? m_wndList.GetNextItem(-1, LVNI_SELECTED) : (nRows > 0 ? 0 : -1);
    while (row != -1) {
        for (int col = 0; col < kLogColumnCount; ++col) {
            m_wndList.GetItemText(row, col, szTexts[col], LogRowTexts::kTextSize);
        }
        writer.AddRow(pszTexts);
        if (bSelectedOnly) {
            row = m_wndList.GetNextItem(row, LVNI_SELECTED);
        } else {
            row = row + 1 < nRows ? row + 1 : -1;
        }
    }
    return out.Flush();
}

void CLogViewDialog::OnCopy() {
    if (m_wndList.GetNextItem(-1, LVNI_SELECTED) == -1) {
        return;  // nothing selected: the clipboard keeps what it has
    }
    int nError = 0;
    try {
        std::string strText;
        // A row's line is some ninety bytes; reserving spares the copies of growth.
        strText.reserve(static_cast<size_t>(m_wndList.GetSelectedCount() + 1) * 96);
        OutputBuffer out(strText);
        if (!WriteShownRows(out, ListingFormat::Tabs, true)) {
            nError = out.Error();
        } else if (!SetClipboardText(strText)) {
            nError = EIO;
        }
    } catch (const std::bad_alloc&) {
        nError = ENOMEM;
    }
    if (nError != 0) {
        CString strText;
        strText.Format(LoadText(IDS_COPY_FAILED), ReasonText(nError).GetString());
        Tell(strText, MB_ICONERROR);
    }
}

void CLogViewDialog::OnSelectAll() {
    m_wndList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CLogViewDialog::OnExportCsv() {
    // The filter's texts are kept with '|' between them in the string table.
    std::string strFilter(LoadText(IDS_EXPORT_FILTER).GetString());
    for (char& c : strFilter) {
        c = c == '|' ? '\0' : c;
    }
    const CString strProposal = CsvNameFor(m_strPath);
    CFileChooser chooser(FALSE, "csv", strProposal.IsEmpty() ? nullptr : strProposal.GetString(),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter.c_str(), this);
    if (chooser.RunDialog() != IDOK) {
        return;
    }
    LPSTR pos = chooser.GetPathStart();
    const CString strPath = pos != nullptr ? chooser.GetNextPath(pos) : CString();
    if (strPath.IsEmpty()) {
        return;
    }
    // Written aside and renamed over the chosen name only when whole, so a full disk
    // leaves an earlier export as it was.
    const CString strPart = strPath + ".part";
    int nError = 0;
    if (std::FILE* pFile = std::fopen(strPart, "wb")) {
        try {
            OutputBuffer out(pFile);
            if (!WriteShownRows(out, ListingFormat::Csv, false)) {
                nError = out.Error();
            }
        } catch (const std::bad_alloc&) {
            nError = ENOMEM;
        }
        errno = 0;
        if (std::fclose(pFile) != 0 && nError == 0) {
            nError = errno ? errno : EIO;
        }
        errno = 0;
        if (nError == 0 && std::rename(strPart, strPath) != 0) {
            nError = errno ? errno : EIO;
        }
        if (nError != 0) {
            std::remove(strPart);
        }
    } else {
        nError = errno ? errno : EIO;
    }
    if (nError != 0) {
        CString strText;
        strText.Format(LoadText(IDS_EXPORT_FAILED), strPath.GetString(),
                       ReasonText(nError).GetString());
        Tell(strText, MB_ICONERROR);
    }
}

void CLogViewDialog::OnAppAbout() {
    CAboutDialog dlgAbout;
    dlgAbout.DoModal();
}
