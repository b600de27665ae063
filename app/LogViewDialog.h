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

#include <vector>

#include "datalog/ListingWriter.h"
#include "listview/SortListCtrl.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/String.h"

class CLogViewDialog : public CDialog {
public:
    explicit CLogViewDialog(CWnd* pParent = nullptr);
    ~CLogViewDialog() override;

    // The Browse command.
    void OnOK() override;
    // Lists the log at strPath as a Browse that chose it would, and says what went wrong.
    void OpenLog(const CString& strPath);
    // A log to open as soon as the window is made (the command line's FILE).
    void SetStartPath(const CString& strPath) { m_strStartPath = strPath; }

    const CString& GetPath() const { return m_strPath; }
    CSortListCtrl& GetList() { return m_wndList; }
    HICON GetMainIcon() const { return m_hIcon; }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnFixData();
    void OnChart();
    int RowOfRecord(int64_t nRecord) const;
    void OnCopy();
    void OnSelectAll();
    void OnExportCsv();
    void OnAppAbout();

    CString m_strPath;        // the log chosen by the last Browse; empty when it chose none
    CString m_strListedPath;  // the log the list shows: the last Browse that opened its file
    // Each record's row data in file order, taken when the log was listed, so that the
    // chart can find a record's row however the list has been sorted since.
    std::vector<DWORD_PTR> m_recordRowData;
    CSortListCtrl m_wndList;
    HICON m_hIcon;  // loaded once, never freed

private:
    // The list's context menu, built in this one place.
    void BuildListMenu();
    // Fills the list from m_strPath and sets the title when the file opened; no message.
    ListResult ListChosenLog();
    // After a listing: the list takes the keys, its first row current.
    void FocusList();
    // The headings, then the rows (the selected ones, or all) in the order shown.
    bool WriteShownRows(OutputBuffer& out, ListingFormat format, bool bSelectedOnly);
    void Tell(const CString& strText, UINT nIcon);

    CString m_strStartPath;

    DECLARE_MESSAGE_MAP()
};
