#include "app/LogViewDialog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "app/AboutDialog.h"
#include "app/FileChooser.h"
#include "app/OutcomeText.h"
#include "chart/ChartLauncher.h"
#include "datalog/LogColumns.h"
#include "datalog/LogFormat.h"
#include "listview/RecordSearch.h"
#include "listview/TypedTime.h"
#include "platform/os/Signals.h"
#include "platform/ui/Icon.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/Settings.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowAdditions.h"
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/WindowPost.h"
#include "res/Resource.h"

namespace {

// A path of the program's (UTF-8) as the file system library takes it, and back.
std::filesystem::path PathOf(const char* pszUtf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(pszUtf8)));
}

CString TextOf(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return CString(reinterpret_cast<const char*>(text.c_str()));
}

// The folder part of a path ("" for a bare name); the root stays itself.
std::string FolderOf(const std::string& strPath) {
    return TextOf(PathOf(strPath.c_str()).parent_path()).GetString();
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
    {ID_FILE_BROWSE, IDS_MENU_BROWSE, "Ctrl+O"},
    {ID_FILE_REREAD, IDS_MENU_REREAD, "F5"},
    {ID_FILE_FIX_DATA, IDS_MENU_FIX_DATA, ""},
    {0, 0, ""},
    {ID_EDIT_COPY, IDS_MENU_COPY, "Ctrl+C"},
    {ID_EDIT_SELECT_ALL, IDS_MENU_SELECT_ALL, "Ctrl+A"},
    {0, 0, ""},
    {ID_EDIT_GOTO_TIME, IDS_MENU_GOTO_TIME, "Ctrl+L"},
    {ID_EDIT_FIND, IDS_MENU_FIND, "Ctrl+F"},
    {ID_EDIT_FIND_NEXT, IDS_MENU_FIND_NEXT, "F3"},
    {ID_EDIT_FIND_PREVIOUS, IDS_MENU_FIND_PREVIOUS, "Shift+F3"},
    {ID_EDIT_NEXT_MARKED, IDS_MENU_NEXT_MARKED, "F8"},
    {ID_EDIT_PREVIOUS_MARKED, IDS_MENU_PREVIOUS_MARKED, "Shift+F8"},
    {ID_VIEW_MARKED_ONLY, IDS_MENU_MARKED_ONLY, "Ctrl+Shift+X"},
    {ID_EDIT_NEXT_PROBLEM, IDS_MENU_NEXT_PROBLEM, "F7"},
    {ID_EDIT_PREVIOUS_PROBLEM, IDS_MENU_PREVIOUS_PROBLEM, "Shift+F7"},
    {ID_VIEW_PROBLEMS_ONLY, IDS_MENU_PROBLEMS_ONLY, "Ctrl+Shift+P"},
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

// The path as the file dialog gives it: absolute, without "." steps.
CString AbsolutePath(LPCSTR pszPath) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(PathOf(pszPath), error);
    return error ? CString(pszPath) : TextOf(path.lexically_normal());
}

// The rows of runs of first and last row.
size_t RowsIn(const std::vector<std::pair<int, int>>& runs) {
    size_t nRows = 0;
    for (const auto& [nFirst, nLast] : runs) {
        nRows += static_cast<size_t>(nLast - nFirst) + 1;
    }
    return nRows;
}

// Above this many rows a copy is offered as a file instead: the clipboard would hold the
// text for as long as the program runs, and a spreadsheet's sheet takes 1,048,576 rows.
constexpr size_t kClipboardRows = 1000000;

// A size of many bytes in words: "85 MB", "2.4 GB".
CString SizeInWords(uint64_t nBytes) {
    constexpr double kMega = 1024.0 * 1024.0;
    const double fMega = static_cast<double>(nBytes) / kMega;
    CString strNumber;
    CString strSize;
    if (fMega < 1024.0) {
        strSize.Format(LoadText(IDS_SIZE_MB),
                       GroupedCount(static_cast<long long>(fMega + 0.5)).GetString());
    } else {
        strNumber.Format("%.1f", fMega / 1024.0);
        strSize.Format(LoadText(IDS_SIZE_GB), strNumber.GetString());
    }
    return strSize;
}

// A save dialog's filter as the string table keeps it, with '|' between its texts.
std::string FilterOf(UINT nID) {
    std::string strFilter(LoadText(nID).GetString());
    for (char& c : strFilter) {
        c = c == '|' ? '\0' : c;
    }
    return strFilter;
}

// The export's first proposal: the log's path with ".csv" for its extension.
CString CsvNameFor(const CString& strLogPath) {
    if (strLogPath.IsEmpty()) {
        return {};
    }
    std::filesystem::path path = PathOf(strLogPath.GetString());
    path.replace_extension(".csv");
    return TextOf(path);
}

// Where the settings keep what the window remembers.
constexpr char kWindowSection[] = "Window";
constexpr char kColumnsSection[] = "Columns";
constexpr char kBrowseSection[] = "Browse";
constexpr char kFolderName[] = "Folder";

// The folder Browse was last in, while it is still a folder; else empty.
std::string RememberedFolder() {
    CString strFolder;
    std::error_code error;
    if (!CSettingsStore(kBrowseSection).Read(kFolderName, strFolder) || strFolder.IsEmpty() ||
        !std::filesystem::is_directory(PathOf(strFolder.GetString()), error)) {
        return {};
    }
    return strFolder.GetString();
}

// The folder of the log opened last, while it is still a folder; else empty.
std::string RecentFolder(const RecentLogs& recent) {
    std::error_code error;
    if (recent.Paths().empty()) {
        return {};
    }
    std::string strFolder = FolderOf(recent.Paths().front().GetString());
    if (strFolder.empty() || !std::filesystem::is_directory(PathOf(strFolder.c_str()), error)) {
        return {};
    }
    return strFolder;
}

}  // namespace

BEGIN_MESSAGE_MAP(CLogViewDialog, CDialog)
ON_WM_SYSCOMMAND()
ON_WM_PAINT()
ON_WM_QUERYDRAGICON()
ON_WM_DESTROY()
ON_BN_CLICKED(IDC_FIX_DATA, OnFixData)
ON_COMMAND(ID_FILE_BROWSE, OnOK)
ON_COMMAND(ID_FILE_REREAD, OnReread)
ON_COMMAND(ID_FILE_FIX_DATA, OnFixData)
ON_COMMAND(ID_VIEW_CHART, OnChart)
ON_COMMAND(ID_EDIT_COPY, OnCopy)
ON_COMMAND(ID_EDIT_SELECT_ALL, OnSelectAll)
ON_COMMAND(ID_FILE_EXPORT_CSV, OnExportCsv)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_EDIT_GOTO_TIME, OnGoToTime)
ON_COMMAND(ID_EDIT_FIND, OnFind)
ON_COMMAND(ID_EDIT_FIND_NEXT, OnFindNext)
ON_COMMAND(ID_EDIT_FIND_PREVIOUS, OnFindPrevious)
ON_COMMAND(ID_EDIT_NEXT_MARKED, OnNextMarked)
ON_COMMAND(ID_EDIT_PREVIOUS_MARKED, OnPreviousMarked)
ON_COMMAND(ID_VIEW_MARKED_ONLY, OnMarkedOnly)
ON_COMMAND(ID_EDIT_NEXT_PROBLEM, OnNextProblem)
ON_COMMAND(ID_EDIT_PREVIOUS_PROBLEM, OnPreviousProblem)
ON_COMMAND(ID_VIEW_PROBLEMS_ONLY, OnProblemsOnly)
ON_NOTIFY(LVN_ITEMCHANGED, IDC_LOG_LIST, OnListItemChanged)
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
    : CDialog(IDD_MAIN, pParent),
      m_session(
          [this](LogSession::Work what, const std::function<void(WorkProgress&)>& work) {
              return RunWork(what, work);
          },
          [this](std::shared_ptr<const LogTable> pTable) {
              const bool bShown = m_wndList.SetRecords(pTable) != FALSE;
              StartCheck(std::move(pTable));
              return bShown;
          }),
      m_strPath(m_session.ChosenPath()),
      m_strListedPath(m_session.ListedPath()),
      m_hIcon(LoadMainIcon()) {}

CLogViewDialog::~CLogViewDialog() {
    StopCheck();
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
    m_wndList.SetColumns(kColumnSpec);
    m_wndList.SetSortTexts(LoadText(IDS_WORK_SORTING), LoadText(IDS_SORT_NO_MEMORY));
    SetUpProblemView();

    EnableDialogResizing(*this, kAnchors);
    AcceptFileDrops(*this, [this](const CString& strPath) { OpenLog(strPath); });
    SetListEmptyHint(m_wndList, LoadText(IDS_EMPTY_LIST_HINT));
    m_recentLogs.Load();
    BuildListMenu();
    RestoreWindowSettings();
    if (!m_strStartPath.IsEmpty()) {
        OpenLog(AbsolutePath(m_strStartPath));
    }
    // FALSE: the focus was given to the list, and stays there.
    return m_strStartPath.IsEmpty() ? TRUE : FALSE;
}

void CLogViewDialog::BuildListMenu() {
    std::vector<ContextMenuItem> items;
    for (const ListMenuEntry& entry : kListMenu) {
        if (entry.nID == ID_APP_ABOUT) {
            AppendRecentLogItems(items);
        }
        items.push_back(
            {entry.nID, entry.nID != 0 ? LoadText(entry.nTextID) : CString(), entry.pszShortcut});
    }
    SetContextMenu(m_wndList, items);
    SetContextMenuCheck(m_wndList, [this](UINT nID) { return CanRun(nID); });
}

bool CLogViewDialog::CanRun(UINT nID) const {
    if (IsBackgroundWorkRunning()) {
        return false;
    }
    const bool bListed = !m_strListedPath.IsEmpty();
    const bool bRows = m_wndList.GetItemCount() > 0;
    switch (nID) {
        case ID_FILE_REREAD:
            return bListed;
        case ID_FILE_FIX_DATA:
            return !m_strPath.IsEmpty();
        case ID_EDIT_COPY:
            return m_wndList.GetSelectedCount() > 0;
        case ID_EDIT_SELECT_ALL:
        case ID_EDIT_GOTO_TIME:
        case ID_EDIT_FIND:
        case ID_EDIT_FIND_NEXT:
        case ID_EDIT_FIND_PREVIOUS:
        case ID_EDIT_NEXT_MARKED:
        case ID_EDIT_PREVIOUS_MARKED:
        case ID_EDIT_NEXT_PROBLEM:
        case ID_EDIT_PREVIOUS_PROBLEM:
            return bRows;
        case ID_VIEW_MARKED_ONLY:
        case ID_VIEW_PROBLEMS_ONLY:
        case ID_FILE_EXPORT_CSV:
        case ID_VIEW_CHART:
            return bListed && m_wndList.GetRecords() != nullptr;
        default:
            return true;
    }
}

void CLogViewDialog::OnReread() {
    // The listed log as it stands now, as a Browse that chose it again would list it.
    if (!m_strListedPath.IsEmpty()) {
        OpenLog(CString(m_strListedPath));
    }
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
    if (IsBackgroundWorkRunning()) {
        return;
    }
    CFileChooser chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kLogFilter,
                         this);
    // The next log is most often a neighbour of the one listed: start in its folder.
    // With none listed, where the user last browsed, else where the last log opened was;
    // the first time of all, in the user's documents.
    std::string strFolder = FolderOf(m_strListedPath.GetString());
    if (strFolder.empty()) {
        strFolder = RememberedFolder();
    }
    if (strFolder.empty()) {
        strFolder = RecentFolder(m_recentLogs);
    }
    if (strFolder.empty()) {
        strFolder = AfxGetDocumentsFolder();
    }
    if (!strFolder.empty()) {
        chooser.m_openFileName.lpstrInitialDir = strFolder.c_str();
    }
    CString strChosen;
    if (chooser.RunDialog() == IDOK) {
        if (LPSTR pos = chooser.GetPathStart()) {
            strChosen = chooser.GetNextPath(pos);
        }
    }
    // A cancelled chooser is the user's own choice: nothing to say.
    if (strChosen.IsEmpty()) {
        m_session.ForgetChoice();
        return;
    }
    CSettingsStore(kBrowseSection).Write(kFolderName, FolderOf(strChosen.GetString()).c_str());
    ListAndTell(strChosen);
}

void CLogViewDialog::OpenLog(const CString& strPath) {
    if (IsBackgroundWorkRunning() || strPath.IsEmpty()) {
        return;
    }
    ListAndTell(strPath);
}

void CLogViewDialog::ListAndTell(const CString& strPath) {
    const std::optional<LogOpen> open = m_session.Open(strPath);
    if (!open) {
        FocusList(-1);  // cancelled: the user knows, and goes on where the rows were
        return;
    }
    ShowListing(*open);
    NoteOpened(*open);
    const Outcome outcome = ListingOutcome(*open, m_strPath);
    Tell(outcome.strText, outcome.nIcon);
    // A new log is read from its first row; one that was not a log left the rows as they were.
    FocusList(open->status == LogOpenStatus::NoKind ? -1 : 0);
}

WorkEnd CLogViewDialog::RunWork(LogSession::Work what,
                                const std::function<void(WorkProgress&)>& work) {
    UINT nTextID = IDS_WORK_READING;
    switch (what) {
        case LogSession::Work::Reading:
            break;
        case LogSession::Work::Repairing:
            nTextID = IDS_WORK_REPAIRING;
            break;
        case LogSession::Work::Copying:
            nTextID = IDS_WORK_COPYING;
            break;
        case LogSession::Work::Exporting:
            nTextID = IDS_WORK_EXPORTING;
            break;
    }
    return RunBackgroundWork(m_wndList, LoadText(nTextID), work);
}

void CLogViewDialog::OnCancel() {
    if (IsBackgroundWorkRunning()) {
        CancelBackgroundWork();
        if (m_session.IsRepairing()) {
            os::RequestStop();  // the repair rolls back, or completes when past its swap
        }
        return;
    }
    CDialog::OnCancel();
}

void CLogViewDialog::FocusList(int nRow) {
    // The keys stay with the list, an empty one too, whatever button was pressed or taken
    // away meanwhile: Enter there browses, and 取消 never stands as the default.
    if (nRow >= 0 && nRow < m_wndList.GetItemCount()) {
        m_wndList.SetItemState(nRow, LVIS_FOCUSED, LVIS_FOCUSED);
        m_wndList.EnsureVisible(nRow, FALSE);
    }
    m_wndList.SetFocus();
}

void CLogViewDialog::ShowListing(const LogOpen& open) {
    if (open.status == LogOpenStatus::NoKind) {
        return;  // nothing shown has changed
    }
    // The rows come in file order: they are put in the sort the user chose, as a click
    // sorts them, before anything is said about them.
    m_wndList.SortAsBefore();
    ShowListLine();
    // The title follows only when the file could be opened.
    if (open.status != LogOpenStatus::OpenFailed) {
        SetWindowText(m_strListedPath);
    }
    // An open chart shows what the list shows: the new log, or nothing.
    FollowLogChart(this, m_strListedPath, m_session.Table());
}

void CLogViewDialog::Tell(const CString& strText, UINT nIcon) {
    if (!strText.IsEmpty()) {
        MessageBox(strText, LoadText(IDS_MESSAGE_CAPTION), MB_OK | nIcon);
        // The keys go back to the rows the message was about, not to a button.
        m_wndList.SetFocus();
    }
}

// The chart draws the records the list holds, and follows each new listing; a click on one
// of its points picks that record's row.
void CLogViewDialog::OnChart() {
    if (m_strListedPath.IsEmpty() || IsBackgroundWorkRunning()) {
        return;
    }
    // The chart's messages give a file error's reason in the window's words.
    SetLogChartReasonText([](int nError) { return std::string(ReasonText(nError).GetString()); });
    ShowLogChart(this, m_strListedPath, m_session.Table(), [this](int64_t nRecord) {
        if (nRecord < 0 || nRecord >= UINT32_MAX) {
            return;
        }
        const auto nIndex = static_cast<uint32_t>(nRecord);
        // A record the list does not show now is shown again with all the others.
        int nRow = m_wndList.RowOfRecord(nIndex);
        if (nRow < 0 && !IsBackgroundWorkRunning() &&
            ((m_wndList.IsMarkedOnly() && m_wndList.ShowMarkedOnly(FALSE)) ||
             (m_wndList.IsProblemsOnly() && m_wndList.ShowProblemsOnly(FALSE)))) {
            ShowListLine();
            nRow = m_wndList.RowOfRecord(nIndex);
        }
        SelectOnlyRow(m_wndList, nRow);
        // The row is what the user went looking for: the list comes to the front with it.
        SetForegroundWindow();
    });
    // The chart opens on the record the list points at.
    const int nCurrent = GetCurrentRow(m_wndList);
    const uint32_t nRecord = nCurrent >= 0 ? m_wndList.RecordOfRow(nCurrent) : UINT32_MAX;
    if (nRecord != UINT32_MAX) {
        ShowRecordInLogChart(this, nRecord);
    }
}

// The chart, when open, points at the record of the list's current row.
void CLogViewDialog::OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult) {
    *pResult = 0;
    const auto* pNotify = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    if ((pNotify->uNewState & LVIS_FOCUSED) == 0) {
        return;
    }
    const uint32_t nRecord = m_wndList.RecordOfRow(pNotify->iItem);
    if (nRecord != UINT32_MAX) {
        ShowRecordInLogChart(this, nRecord);
    }
}

void CLogViewDialog::OnFixData() {
    if (IsBackgroundWorkRunning()) {
        return;
    }
    if (m_strPath.IsEmpty()) {
        Tell(LoadText(IDS_FIX_NO_PATH), MB_ICONINFORMATION);
        return;
    }
    // The repair reads the file anew: a check of the rows shown is of no use any more.
    StopCheck();
    // The record the user stood on is looked for among the repaired rows by its time, which
    // a repair keeps unless it moved it to the start of its period or dropped it as a repeat.
    int nCurrent = GetCurrentRow(m_wndList);
    const uint32_t nCurrentRecord = m_wndList.RecordOfRow(nCurrent);
    const std::shared_ptr<const LogTable> pBefore = m_wndList.GetRecords();
    const bool bHadCurrent = pBefore && nCurrentRecord < pBefore->Count();
    const int32_t nCurrentTime = bHadCurrent ? pBefore->Time(nCurrentRecord) : 0;
    const LogSession::Fixed fixed = m_session.FixData();
    // The repaired rows are shown before the message, as a Browse of the path shows them.
    Outcome relisted;
    if (fixed.relisted) {
        ShowListing(*fixed.relisted);
        relisted = ListingOutcome(*fixed.relisted, m_strPath);
        // A record gone or moved leaves the user at its place among the rows.
        const int nSameTime = bHadCurrent ? m_wndList.RowOfTime(nCurrentTime) : -1;
        nCurrent = nSameTime >= 0 ? nSameTime : std::min(nCurrent, m_wndList.GetItemCount() - 1);
        if (nCurrent >= 0) {
            SelectOnlyRow(m_wndList, nCurrent);
        }
    } else if (fixed.bNoneShown) {
        ShowListLine();
        FollowLogChart(this, nullptr, nullptr);
    }
    const Outcome outcome = RepairOutcome(fixed.report, m_strPath);
    Tell(outcome.strText, outcome.nIcon);
    Tell(relisted.strText, relisted.nIcon);
    FocusList(nCurrent);
}

std::vector<uint32_t> CLogViewDialog::RecordsOfRuns(
    const std::vector<std::pair<int, int>>& runs) const {
    std::vector<uint32_t> records;
    records.reserve(RowsIn(runs));
    for (const auto& [nFirst, nLast] : runs) {
        for (int nRow = nFirst; nRow <= nLast; ++nRow) {
            const uint32_t nRecord = m_wndList.RecordOfRow(nRow);
            if (nRecord != UINT32_MAX) {
                records.push_back(nRecord);
            }
        }
    }
    return records;
}

void CLogViewDialog::OnCopy() {
    if (IsBackgroundWorkRunning()) {
        return;
    }
    const std::vector<std::pair<int, int>> runs = GetSelectedRowRuns(m_wndList);
    if (runs.empty()) {
        return;  // nothing selected: the clipboard keeps what it has
    }
    int nError = 0;
    std::string strText;
    try {
        // Every row selected (Ctrl+A) is the shown order as it stands, without a copy of it.
        const RowOrder shown = m_wndList.GetShownOrder();
        const bool bAll = runs.size() == 1 && runs[0].first == 0 &&
                          static_cast<size_t>(runs[0].second) + 1 == shown.size();
        if (RowsIn(runs) > kClipboardRows) {
            if (bAll) {
                OfferRowsAsFile(shown);
            } else {
                const std::vector<uint32_t> records = RecordsOfRuns(runs);
                OfferRowsAsFile(RowOrder(records));
            }
            return;
        }
        nError = bAll ? m_session.CopyText(shown, strText)
                      : m_session.CopyText(RecordsOfRuns(runs), strText);
    } catch (const std::bad_alloc&) {
        nError = ENOMEM;
    }
    if (nError == ECANCELED) {
        return;
    }
    if (nError == 0 && !SetClipboardText(strText)) {
        nError = EIO;
    }
    if (nError != 0) {
        CString strMessage;
        strMessage.Format(LoadText(IDS_COPY_FAILED), ReasonText(nError).GetString());
        Tell(strMessage, MB_ICONERROR);
    }
}

void CLogViewDialog::OnSelectAll() {
    if (IsBackgroundWorkRunning()) {
        return;
    }
    m_wndList.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
}

void CLogViewDialog::OfferRowsAsFile(RowOrder records) {
    // What a row takes as text, from the first one: the values' widths vary little.
    uint64_t nRowBytes = 96;
    if (const auto& pTable = m_session.Table();
        pTable && records.size() > 0 && records[0] < pTable->Count()) {
        LogRowTexts row;
        pTable->FormatRow(records[0], row);
        nRowBytes = kLogColumnCount;  // the tabs and the line's end
        for (const char* pszText : row.pszTexts) {
            nRowBytes += std::strlen(pszText);
        }
    }
    CString strQuestion;
    strQuestion.Format(LoadText(IDS_COPY_TOO_MANY),
                       GroupedCount(static_cast<long long>(records.size())).GetString(),
                       SizeInWords(nRowBytes * records.size()).GetString());
    if (MessageBox(strQuestion, LoadText(IDS_MESSAGE_CAPTION), MB_YESNO | MB_ICONWARNING) !=
        IDYES) {
        return;
    }
    const CString strPath = ChooseSavePath(IDS_COPY_FILE_FILTER, CsvNameFor(m_strListedPath));
    if (strPath.IsEmpty()) {
        return;
    }
    // A ".txt" name takes the clipboard's own tab-separated text; any other, CSV.
    const std::string strExtension = PathOf(strPath.GetString()).extension().string();
    const bool bText = strExtension.size() == 4 && (strExtension[1] | 0x20) == 't' &&
                       (strExtension[2] | 0x20) == 'x' && (strExtension[3] | 0x20) == 't';
    ExportTo(strPath, bText ? ListingFormat::Tabs : ListingFormat::Csv, records);
}

CString CLogViewDialog::ChooseSavePath(UINT nFilterID, const CString& strProposal) {
    const std::string strFilter = FilterOf(nFilterID);
    CFileChooser chooser(FALSE, "csv", strProposal.IsEmpty() ? nullptr : strProposal.GetString(),
                         OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, strFilter.c_str(), this);
    if (chooser.RunDialog() != IDOK) {
        return {};
    }
    LPSTR pos = chooser.GetPathStart();
    return pos != nullptr ? chooser.GetNextPath(pos) : CString();
}

void CLogViewDialog::ExportTo(const CString& strPath, ListingFormat format, RowOrder records) {
    const int nError = m_session.ExportRows(strPath, format, records);
    if (nError == ECANCELED) {
        return;  // the user's own choice: the former export stays
    }
    if (nError != 0) {
        CString strText;
        strText.Format(LoadText(IDS_EXPORT_FAILED), strPath.GetString(),
                       ReasonText(nError).GetString());
        Tell(strText, MB_ICONERROR);
    }
}

void CLogViewDialog::OnExportCsv() {
    if (IsBackgroundWorkRunning()) {
        return;
    }
    const CString strPath = ChooseSavePath(IDS_EXPORT_FILTER, CsvNameFor(m_strPath));
    if (!strPath.IsEmpty()) {
        // Every row, in the order shown.
        ExportTo(strPath, ListingFormat::Csv, m_wndList.GetShownOrder());
    }
}

CString CLogViewDialog::ListLine(bool bWrapped) const {
    const CString strBetween = "　";
    CString strLine;
    const auto append = [&](const CString& strPart) {
        strLine = strLine.IsEmpty() ? strPart : strLine + strBetween + strPart;
    };
    const auto counted = [](UINT nTextID, long long nCount) {
        CString strText;
        strText.Format(LoadText(nTextID), GroupedCount(nCount).GetString());
        return strText;
    };
    if (m_wndList.IsMarkedOnly() || m_wndList.IsProblemsOnly()) {
        CString strFilter;
        strFilter.Format(
            LoadText(m_wndList.IsMarkedOnly() ? IDS_MARKED_ONLY_LINE : IDS_PROBLEMS_ONLY_LINE),
            GroupedCount(m_wndList.GetItemCount()).GetString(),
            GroupedCount(m_wndList.GetRecordCount()).GetString());
        append(strFilter);
    }
    if (bWrapped) {
        append(LoadText(IDS_FIND_WRAPPED));
    }
    const std::shared_ptr<const LogTable>& pTable = m_wndList.GetRecords();
    if (!pTable) {
        return strLine;
    }
    UINT nKindID = IDS_KIND_SAMPLE;
    switch (pTable->Kind()) {
        case LogKind::Sample:
            break;
        case LogKind::Minute:
            nKindID = IDS_KIND_MINUTE;
            break;
        case LogKind::Hour:
            nKindID = IDS_KIND_HOUR;
            break;
        case LogKind::Day:
            nKindID = IDS_KIND_DAY;
            break;
    }
    CString strLog;
    strLog.Format(LoadText(IDS_LINE_RECORDS), LoadText(nKindID).GetString(),
                  GroupedCount(pTable->Count()).GetString());
    const CString strSeparator = LoadText(IDS_LINE_SEPARATOR);
    const std::shared_ptr<const LogProblems>& pProblems = m_wndList.GetProblems();
    if (m_bChecking) {
        strLog += strSeparator + LoadText(IDS_LINE_CHECKING);
    } else if (pProblems) {
        // The verdict first, where a narrow line still shows it; then what check counts, in
        // its order, those it found (a sample log has no period to be off or missing).
        const LogProblems& p = *pProblems;
        strLog += strSeparator + LoadText(p.bChanges ? IDS_LINE_NEEDS_REPAIR : IDS_LINE_NO_REPAIR);
        const auto countIfAny = [&](UINT nTextID, long long nCount) {
            if (nCount != 0) {
                strLog += strSeparator + counted(nTextID, nCount);
            }
        };
        countIfAny(IDS_LINE_OUT_OF_ORDER, p.nOutOfOrder);
        countIfAny(IDS_LINE_REPEATED, p.nRepeated);
        if (p.kind != LogKind::Sample) {
            countIfAny(IDS_LINE_OFF_PERIOD, p.nOffPeriod);
            countIfAny(IDS_LINE_MISSING, p.gaps.nMissing);
        }
        countIfAny(IDS_LINE_TRAILING, p.nTrailingBytes);
    } else if (m_checkEnd == CheckEnd::NoMemory) {
        strLog += strSeparator + LoadText(IDS_LINE_CHECK_NO_MEMORY);
    }
    append(strLog);
    return strLine;
}

void CLogViewDialog::ShowListLine(bool bWrapped) {
    SetListFooter(m_wndList, ListLine(bWrapped));
}

void CLogViewDialog::SetUpProblemView() {
    LogRows::ProblemWords words;
    words.strRepeat = LoadText(IDS_TIP_REPEAT).GetString();
    words.strOffPeriod = LoadText(IDS_TIP_OFF_PERIOD).GetString();
    words.strOutOfOrder = LoadText(IDS_TIP_OUT_OF_ORDER).GetString();
    words.strSeparator = LoadText(IDS_LINE_SEPARATOR).GetString();
    m_wndList.SetProblemWords(std::move(words));
    SetListFooterLegend(m_wndList, {{RowShade::Problem, LoadText(IDS_LEGEND_PROBLEM)},
                                    {RowShade::Flagged, LoadText(IDS_LEGEND_FLAGGED)}});
}

void CLogViewDialog::StartCheck(std::shared_ptr<const LogTable> pTable) {
    StopCheck();
    m_checkEnd = CheckEnd::Done;
    const WindowPost post = WindowPost::For(*this);
    if (!pTable || !post) {
        return;
    }
    const uint64_t nRun = ++m_nCheckRun;
    auto pStop = std::make_shared<std::atomic<bool>>(false);
    try {
        // The worker holds what it reads and the way back; of the window it knows nothing
        // but the post, which drops its result once the window is gone.
        m_checkThread = std::thread([this, nRun, pStop, post, pTable = std::move(pTable)] {
            LogCheck check = CheckLogProblems(pTable, [&pStop](int) { return !pStop->load(); });
            post.Post([this, nRun, check = std::move(check)] { TakeCheck(nRun, check); });
        });
    } catch (const std::system_error&) {
        return;  // no thread to be had: the rows show without the check
    }
    m_pCheckStop = std::move(pStop);
    m_bChecking = true;
}

void CLogViewDialog::StopCheck() {
    ++m_nCheckRun;  // whatever is on its way back now is of no run
    if (m_pCheckStop) {
        m_pCheckStop->store(true);
        m_pCheckStop.reset();
    }
    // A stopped check ends within a piece of its work.
    if (m_checkThread.joinable()) {
        m_checkThread.join();
    }
    m_bChecking = false;
}

void CLogViewDialog::TakeCheck(uint64_t nRun, const LogCheck& check) {
    if (nRun != m_nCheckRun) {
        return;
    }
    if (m_checkThread.joinable()) {
        m_checkThread.join();  // it has posted this: its last step
    }
    m_pCheckStop.reset();
    m_bChecking = false;
    m_checkEnd = check.end;
    if (check.end == CheckEnd::Done) {
        m_wndList.SetProblems(check.pProblems);
    }
    // Said with the line, not in a box: the user is busy with the rows meanwhile.
    ShowListLine();
}

bool CLogViewDialog::CanSearch() const {
    return !IsBackgroundWorkRunning() && m_wndList.GetItemCount() > 0 && m_wndList.GetRecords();
}

void CLogViewDialog::GoToRow(int nRow) {
    if (nRow >= 0) {
        SelectOnlyRow(m_wndList, nRow);
        m_wndList.SetFocus();
    }
}

namespace {

// The message for a typed time that is not read; each says what to type instead.
UINT GoToRefusalText(TypedTimeStatus status) {
    switch (status) {
        case TypedTimeStatus::DayMonthOrder:
            return IDS_GOTO_DAY_MONTH;
        case TypedTimeStatus::Zoned:
            return IDS_GOTO_ZONED;
        case TypedTimeStatus::Read:
        case TypedTimeStatus::Unreadable:
            break;
    }
    return IDS_GOTO_UNREADABLE;
}

}  // namespace

void CLogViewDialog::OnGoToTime() {
    if (!CanSearch()) {
        return;
    }
    // The current record's time is the first proposal: a small change of it is the usual
    // request.
    CString strTime = m_strGoToTime;
    const int nCurrent = GetCurrentRow(m_wndList);
    if (strTime.IsEmpty() && nCurrent >= 0) {
        char szText[LogRowTexts::kTextSize];
        m_wndList.GetItemText(nCurrent, 1, szText, sizeof szText);
        strTime = szText;
    }
    const LogTable& table = *m_wndList.GetRecords();
    const RowOrder order = m_wndList.GetShownOrder();
    // A time typed alone lies on the current record's day (the first row's, without one).
    const uint32_t nDayOf = table.CalendarSeconds(order[nCurrent >= 0 ? nCurrent : 0]);
    TypedTime typed;
    for (;;) {
        int nUnused = 0;
        if (!AskForText(*this, LoadText(IDS_GOTO_TITLE), LoadText(IDS_GOTO_PROMPT), strTime, {},
                        nUnused) ||
            strTime.IsEmpty()) {
            return;
        }
        typed = ReadTypedTime(strTime, nDayOf);
        if (typed.status == TypedTimeStatus::Read) {
            break;
        }
        // Nothing moves; the text comes back to be mended.
        CString strText;
        strText.Format(LoadText(GoToRefusalText(typed.status)), strTime.GetString());
        Tell(strText, MB_ICONWARNING);
    }
    m_strGoToTime = strTime;
    TimeRow found;
    const std::optional<uint32_t> nFirst =
        typed.bPastEnd ? std::nullopt : std::optional<uint32_t>(typed.nSeconds);
    if (RunBackgroundWork(m_wndList, LoadText(IDS_WORK_FINDING), [&](WorkProgress&) {
            found = FindRowOfTime(table, order, nFirst);
        }) != WorkEnd::Done) {
        return;
    }
    if (found.bNoneAfter) {
        // The selection stays: the latest record would pass for an answer it is not.
        CString strText;
        strText.Format(LoadText(IDS_GOTO_NONE_AFTER), strTime.GetString());
        Tell(strText, MB_ICONINFORMATION);
        return;
    }
    GoToRow(found.nRow);
}

void CLogViewDialog::OnFind() {
    if (!CanSearch()) {
        return;
    }
    std::vector<CString> columns{LoadText(IDS_FIND_ALL_COLUMNS)};
    for (const char* pszHeading : kLogColumnHeadings) {
        columns.emplace_back(pszHeading);
    }
    CString strText = m_strFindText;
    int nChoice = m_nFindColumn + 1;
    if (!AskForText(*this, LoadText(IDS_FIND_TITLE), LoadText(IDS_FIND_PROMPT), strText, columns,
                    nChoice) ||
        strText.IsEmpty()) {
        return;
    }
    m_strFindText = strText;
    m_nFindColumn = nChoice - 1;
    FindAgain(true);
}

void CLogViewDialog::OnFindNext() {
    if (m_strFindText.IsEmpty()) {
        OnFind();
    } else {
        FindAgain(true);
    }
}

void CLogViewDialog::OnFindPrevious() {
    if (m_strFindText.IsEmpty()) {
        OnFind();
    } else {
        FindAgain(false);
    }
}

void CLogViewDialog::FindAgain(bool bForward) {
    const CString strText = m_strFindText;
    const int nColumn = m_nFindColumn;
    CString strNotFound;
    strNotFound.Format(LoadText(IDS_FIND_NOT_FOUND), strText.GetString());
    FindRow(
        [&](const LogTable& table, RowOrder order, int nFrom, WorkProgress& progress) {
            return FindRowWithText(table, order, nFrom, bForward, strText, nColumn, &progress);
        },
        strNotFound);
}

void CLogViewDialog::OnNextMarked() {
    FindMarked(true);
}

void CLogViewDialog::OnPreviousMarked() {
    FindMarked(false);
}

void CLogViewDialog::FindMarked(bool bForward) {
    FindRow(
        [bForward](const LogTable& table, RowOrder order, int nFrom, WorkProgress& progress) {
            return FindMarkedRow(table, order, nFrom, bForward, &progress);
        },
        LoadText(IDS_MARKED_NONE));
}

void CLogViewDialog::FindRow(const RowSearch& search, const CString& strNotFound) {
    if (!CanSearch()) {
        return;
    }
    FoundRow found;
    const LogTable& table = *m_wndList.GetRecords();
    const RowOrder order = m_wndList.GetShownOrder();
    const int nFrom = GetCurrentRow(m_wndList);
    if (RunBackgroundWork(m_wndList, LoadText(IDS_WORK_FINDING),
                          [&](WorkProgress& progress) {
                              found = search(table, order, nFrom, progress);
                          }) != WorkEnd::Done ||
        found.bCancelled) {
        return;
    }
    if (found.nRow < 0) {
        Tell(strNotFound, MB_ICONINFORMATION);
        return;
    }
    GoToRow(found.nRow);
    // Going round an end is said where the eye is, without a box to close.
    ShowListLine(found.bWrapped);
}

void CLogViewDialog::OnMarkedOnly() {
    if (IsBackgroundWorkRunning() || !m_wndList.GetRecords()) {
        return;
    }
    m_wndList.ShowMarkedOnly(m_wndList.IsMarkedOnly() ? FALSE : TRUE);
    ShowListLine();
}

void CLogViewDialog::OnNextProblem() {
    FindProblem(true);
}

void CLogViewDialog::OnPreviousProblem() {
    FindProblem(false);
}

void CLogViewDialog::FindProblem(bool bForward) {
    const std::shared_ptr<const LogProblems> pProblems = m_wndList.GetProblems();
    if (!pProblems) {
        if (CanSearch()) {
            Tell(LoadText(m_bChecking ? IDS_PROBLEMS_NOT_YET : IDS_PROBLEMS_NONE),
                 MB_ICONINFORMATION);
        }
        return;
    }
    FindRow(
        [pProblems, bForward](const LogTable&, RowOrder order, int nFrom, WorkProgress& progress) {
            return FindProblemRow(*pProblems, order, nFrom, bForward, &progress);
        },
        LoadText(IDS_PROBLEMS_NONE));
}

void CLogViewDialog::OnProblemsOnly() {
    if (IsBackgroundWorkRunning() || !m_wndList.GetRecords()) {
        return;
    }
    if (!m_wndList.IsProblemsOnly() && !m_wndList.GetProblems()) {
        if (m_bChecking) {
            Tell(LoadText(IDS_PROBLEMS_NOT_YET), MB_ICONINFORMATION);
        }
        return;
    }
    m_wndList.ShowProblemsOnly(m_wndList.IsProblemsOnly() ? FALSE : TRUE);
    ShowListLine();
}

void CLogViewDialog::OnAppAbout() {
    CAboutDialog dlgAbout;
    dlgAbout.DoModal();
}

BOOL CLogViewDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    if (nID >= ID_FILE_MRU_FILE1 && nID <= ID_FILE_MRU_LAST) {
        const size_t nIndex = nID - ID_FILE_MRU_FILE1;
        if (nIndex < m_recentLogs.Paths().size()) {
            // A copy: the listing reorders the list it comes from.
            const CString strPath = m_recentLogs.Paths()[nIndex];
            OpenLog(strPath);
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CLogViewDialog::NoteOpened(const LogOpen& open) {
    // A log that is missing or refused keeps its place among the recent ones: its drive or
    // share may only be away for now, and the message has said why it did not open.
    if (open.status == LogOpenStatus::NoKind || open.status == LogOpenStatus::OpenFailed ||
        m_strListedPath.IsEmpty()) {
        return;
    }
    m_recentLogs.Add(m_strListedPath);
    m_recentLogs.Save();
    BuildListMenu();
}

void CLogViewDialog::AppendRecentLogItems(std::vector<ContextMenuItem>& items) const {
    if (m_recentLogs.Paths().empty()) {
        return;
    }
    // A heading that cannot be chosen, the logs, and a line before what follows.
    items.push_back({0, LoadText(IDS_MENU_RECENT_LOGS), ""});
    for (size_t i = 0; i < m_recentLogs.Paths().size(); ++i) {
        items.push_back({static_cast<UINT>(ID_FILE_MRU_FILE1 + i),
                         RecentLogs::MenuText(i, m_recentLogs.Paths()[i]), ""});
    }
    items.push_back({0, CString(), ""});
}

namespace {

// Sizes beyond these were not the window's: a value out of them is not taken.
constexpr int kMaxWindowSide = 32767;
constexpr int kMinColumnWidth = 8;
constexpr int kMaxColumnWidth = 4000;

}  // namespace

void CLogViewDialog::RestoreWindowSettings() {
    CHeaderCtrl* pHeader = m_wndList.GetHeaderCtrl();
    const int nColumns = pHeader != nullptr ? pHeader->GetItemCount() : 0;
    const CSettingsStore columns(kColumnsSection);
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        CString strName;
        strName.Format("Width%d", nColumn);
        // Kept at 96 dots per inch, so that a width suits a screen of another scale too.
        if (columns.Read(strName, item.cxy, kMinColumnWidth, kMaxColumnWidth)) {
            item.cxy = AfxScaleToWindow(m_wndList.m_hWnd, item.cxy);
            pHeader->SetItem(nColumn, &item);
        }
    }

    // The window never comes back smaller than it first is, the template's size.
    WindowPlace first;
    if (!GetWindowPlace(*this, first)) {
        return;
    }
    const CSettingsStore window(kWindowSection);
    int x = 0, y = 0, cx = 0, cy = 0, nMaximized = 0;
    if (!window.Read("Left", x, -kMaxWindowSide, kMaxWindowSide) ||
        !window.Read("Top", y, -kMaxWindowSide, kMaxWindowSide) ||
        !window.Read("Width", cx, first.rcNormal.right - first.rcNormal.left, kMaxWindowSide) ||
        !window.Read("Height", cy, first.rcNormal.bottom - first.rcNormal.top, kMaxWindowSide)) {
        return;
    }
    WindowPlace place;
    place.rcNormal = RECT{x, y, x + cx, y + cy};
    place.bMaximized = window.Read("Maximized", nMaximized, 0, 1) && nMaximized == 1;
    SetWindowPlace(*this, place);
}

void CLogViewDialog::SaveWindowSettings() {
    WindowPlace place;
    if (GetWindowPlace(*this, place)) {
        CSettingsStore window(kWindowSection);
        window.Write("Left", place.rcNormal.left);
        window.Write("Top", place.rcNormal.top);
        window.Write("Width", place.rcNormal.right - place.rcNormal.left);
        window.Write("Height", place.rcNormal.bottom - place.rcNormal.top);
        window.Write("Maximized", place.bMaximized ? 1 : 0);
    }
    CHeaderCtrl* pHeader = m_wndList.GetHeaderCtrl();
    const int nColumns = pHeader != nullptr ? pHeader->GetItemCount() : 0;
    CSettingsStore columns(kColumnsSection);
    for (int nColumn = 0; nColumn < nColumns; ++nColumn) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        CString strName;
        strName.Format("Width%d", nColumn);
        if (pHeader->GetItem(nColumn, &item)) {
            const int nDpi = static_cast<int>(AfxGetWindowDpi(m_wndList.m_hWnd));
            columns.Write(strName, (item.cxy * 96 + nDpi / 2) / nDpi);
        }
    }
}

void CLogViewDialog::OnDestroy() {
    SaveWindowSettings();
    CDialog::OnDestroy();
}
