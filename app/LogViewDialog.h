// CLogViewDialog: the main dialog. "瀏覽" (IDOK) is the Browse command: it lets
// the user choose a data log, lists its records and shows its path as the
// title; the dialog stays open. "Fix Data" repairs the log last chosen.
// "取消", Escape and the close box end the dialog, and with it the program.
//
// Around that: a log named on the command line or dropped on the window is listed as a
// Browse would list it; Browse, Fix Data and the export say in a message box what went
// wrong (and Fix Data what it did, after filling the list again from the repaired log);
// the window grows with the list; the list's context menu copies, selects and exports
// rows as the command-line companion prints them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "app/LogSession.h"
#include "app/RecentLogs.h"
#include "datalog/LogProblems.h"
#include "listview/RecordSearch.h"
#include "listview/SortListCtrl.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/String.h"

struct ContextMenuItem;

class CLogViewDialog : public CDialog {
public:
    // The list's columns, "heading,width;...": the headings are the listing's own.
    static constexpr char kColumnSpec[] =
        "TimeT,70;Date time,130;AL Q P E,60;Last Value,90;Max Value,90;Min Value,90;Avg Value,90";

    explicit CLogViewDialog(CWnd* pParent = nullptr);
    ~CLogViewDialog() override;

    // The Browse command.
    void OnOK() override;
    // 取消, Escape and the close box: cancel the long work running, else end the dialog.
    void OnCancel() override;
    // Lists the log at strPath as a Browse that chose it would, and says what went wrong.
    void OpenLog(const CString& strPath);
    // A log to open as soon as the window is made (the command line's FILE).
    void SetStartPath(const CString& strPath) { m_strStartPath = strPath; }

    const CString& GetPath() const { return m_strPath; }
    CSortListCtrl& GetList() { return m_wndList; }
    HICON GetMainIcon() const { return m_hIcon; }
    const RecentLogs& GetRecentLogs() const { return m_recentLogs; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnFixData();
    void OnReread();
    void OnChart();
    void OnCopy();
    void OnSelectAll();
    void OnExportCsv();
    void OnAppAbout();
    // Finding records among the rows shown, and showing the marked ones only.
    void OnGoToTime();
    void OnFind();
    void OnFindNext();
    void OnFindPrevious();
    void OnNextMarked();
    void OnPreviousMarked();
    void OnMarkedOnly();
    // The problem records of the check: the next and the previous in the shown order, and
    // those alone.
    void OnNextProblem();
    void OnPreviousProblem();
    void OnProblemsOnly();
    void OnListItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    // The window closes: what it remembers is kept for the next run.
    void OnDestroy();
    // The recent logs' items (ID_FILE_MRU_FILE1 on), then the commands of the map.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The log, its table and the work on it; the list shows its rows.
    LogSession m_session;
    const CString& m_strPath;        // the log chosen by the last Browse; empty when it chose none
    const CString& m_strListedPath;  // the log the list shows: the last Browse that opened its file
    CSortListCtrl m_wndList;
    HICON m_hIcon;  // loaded once, never freed

private:
    // The list's context menu, built in this one place.
    void BuildListMenu();
    // Whether the list menu's command can act now; the menu greys those that cannot.
    bool CanRun(UINT nID) const;
    // The session's run of its long work, beside the window with the work's name.
    WorkEnd RunWork(LogSession::Work what, const std::function<void(WorkProgress&)>& work);
    // Browse's and a drop's listing of strPath, with what went wrong said. Nothing when the
    // user cancelled the read: the list, the title and m_strPath stay as they were.
    void ListAndTell(const CString& strPath);
    // After a listing that looked at the file: the line under the rows, the title when the
    // file opened, and the chart following.
    void ShowListing(const LogOpen& open);
    // After a listing, a repair or cancelled work: the list takes the keys, nRow current
    // (-1: the current row stays).
    void FocusList(int nRow);
    // The records of runs of rows (first and last row each), in the order shown.
    std::vector<uint32_t> RecordsOfRuns(const std::vector<std::pair<int, int>>& runs) const;
    void Tell(const CString& strText, UINT nIcon);
    // Too many rows for the clipboard: offers to write them to a file, CSV or tab text.
    void OfferRowsAsFile(RowOrder records);
    // The save dialog with the string table's filter nFilterID, from strProposal: the path
    // chosen, or empty.
    CString ChooseSavePath(UINT nFilterID, const CString& strProposal);
    // Rows to a file, saying what went wrong.
    void ExportTo(const CString& strPath, ListingFormat format, RowOrder records);
    bool CanSearch() const;
    void GoToRow(int nRow);
    void FindAgain(bool bForward);
    void FindMarked(bool bForward);
    // A search of the shown rows from the current one, run beside the window.
    using RowSearch = std::function<FoundRow(const LogTable& table, RowOrder order, int nFrom,
                                             WorkProgress& progress)>;
    // Selects and shows the row search finds, saying when it went round an end; or says
    // strNotFound.
    void FindRow(const RowSearch& search, const CString& strNotFound);
    // The line under the rows, made here alone: how many of the records show while a filter
    // is on, that a search went round an end (bWrapped), and the listed log's kind, records
    // and what the check found (or that it is checking).
    CString ListLine(bool bWrapped) const;
    void ShowListLine(bool bWrapped = false);

    // The check of the listed table runs beside the window without holding it: started for
    // each table the list is given, stopped (and its result ignored) by the next one or a
    // repair; its result comes back through a post, taken only for the run it was.
    void SetUpProblemView();
    void StartCheck(std::shared_ptr<const LogTable> pTable);
    void StopCheck();
    void TakeCheck(uint64_t nRun, const LogCheck& check);
    void FindProblem(bool bForward);
    std::thread m_checkThread;
    std::shared_ptr<std::atomic<bool>> m_pCheckStop;
    uint64_t m_nCheckRun = 0;  // the run whose result counts
    bool m_bChecking = false;
    CheckEnd m_checkEnd = CheckEnd::Done;

    // What the window remembers between runs (the settings): its place and its
    // columns' widths, put back as it opens and kept as it closes; the logs opened last,
    // in the list's menu.
    void RestoreWindowSettings();
    void SaveWindowSettings();
    void AppendRecentLogItems(std::vector<ContextMenuItem>& items) const;
    // After a listing: a log whose file opened goes first among the recent logs.
    void NoteOpened(const LogOpen& open);
    RecentLogs m_recentLogs;

    CString m_strStartPath;
    CString m_strGoToTime;   // the time last gone to
    CString m_strFindText;   // what F3 looks for
    int m_nFindColumn = -1;  // where: a column, or -1 for any

    DECLARE_MESSAGE_MAP()
};
