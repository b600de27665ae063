// The report list of the log window: columns from one column spec, rows appended from one
// text per column, and a copy of every row's texts (its RowTexts) kept as the row's item
// data, which the ordering compares when a heading is clicked. The list owns every
// RowTexts block from AddRow until DeleteAllRows or the window's WM_DESTROY.
//
// A list made with LVS_OWNERDATA shows the records of a log's table instead (SetRecords),
// through its LogRows: the window asks them for the texts of the rows it paints, and a click
// orders the records by keys taken from them, which give exactly the order CompareRows gives
// the texts. A long sort runs off the window's thread and can be cancelled; the order, the
// mark and the sort state change when it completes. A new table's rows come in file order,
// without a mark, until SortAsBefore puts them in the sort the user chose.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datalog/LogTable.h"
#include "listview/LogRows.h"
#include "listview/RowTextsArena.h"
#include "listview/SortHeaderCtrl.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/String.h"

// One row's copied texts. The block, its pointer array and the texts are made by AddRow
// as one allocation and released together by FreeRowTexts.
struct RowTexts {
    LPSTR* ppszTexts;  // m_nColumns zero-terminated texts, in column order
    DWORD dwExtra;     // 0; nothing reads it
};

class CSortListCtrl : public CListCtrl {
public:
    CSortListCtrl();
    ~CSortListCtrl() override;

    // Parses "heading,width;heading,width;..." and inserts one left-aligned column per
    // pair (width -1: the list's choice; other widths are pixels at 96 dots per inch, scaled
    // to the list's). TRUE when the parse ran to its end, FALSE at the
    // first column the list refused.
    BOOL SetColumns(const CString& strSpec);

    // Appends a row of m_nColumns texts; texts beyond them are not read, missing ones are
    // empty. Gives the row's index, or -1 when the list refused the row (then nothing of it
    // is kept).
    template <class... Texts>
    int AddRow(LPCSTR pszFirst, Texts... rest) {
        const LPCSTR texts[] = {pszFirst, static_cast<LPCSTR>(rest)...};
        return AddRowTexts(texts, static_cast<int>(std::size(texts)));
    }
    int AddRowTexts(const LPCSTR* ppszTexts, int nTexts);

    // Makes the RowTexts block of an array made by AddRow the row's item data.
    void AttachRowTexts(int nRow, LPSTR* ppszTexts);
    // Releases the row's texts and sets its item data to 0; the row stays.
    void FreeRowTexts(int nRow);
    // Releases every row's texts, then removes every row; nonzero on success.
    BOOL DeleteAllRows();

    // Owner-data lists: shows every record of pTable (none: null), in file order and with no
    // sort mark; the sort the former rows were in is kept for SortAsBefore.
    BOOL SetRecords(std::shared_ptr<const LogTable> pTable);
    // Owner-data lists: sorts the rows as the user last sorted any, beside the window as a
    // click's sort runs, and sets the mark. TRUE when sorted or there was no sort to make;
    // FALSE when cancelled or short of memory (said in a message box): the rows then stay in
    // file order without a mark, the kept sort is forgotten, and the next click ascends.
    BOOL SortAsBefore();
    // The row of the first record of time nTime, or -1 (LogRows::RowOfTime).
    int RowOfTime(int32_t nTime) const { return m_rows.RowOfTime(nTime); }
    const std::shared_ptr<const LogTable>& GetRecords() const { return m_rows.Table(); }
    // The record shown in nRow, or UINT32_MAX for a row the list does not have.
    uint32_t RecordOfRow(int nRow) const { return m_rows.RecordOfRow(nRow); }
    // The row that shows the record, or -1.
    int RowOfRecord(uint32_t nRecord) const { return m_rows.RowOfRecord(nRecord); }
    // The shown order: per row, its record.
    RowOrder GetShownOrder() const { return m_rows.Shown(); }
    // Only the records marked X, in the order they are shown (or all of them again, ordered
    // by the last sort); the selection follows its records. FALSE when nothing changed: no
    // table, already so, no memory, or a cancelled sort of all the records.
    BOOL ShowMarkedOnly(BOOL bOn);
    BOOL IsMarkedOnly() const { return m_rows.IsMarkedOnly() ? TRUE : FALSE; }
    // The same for the problem records of the check's result (SetProblems); one of the two
    // filters at a time, the other ending first.
    BOOL ShowProblemsOnly(BOOL bOn);
    BOOL IsProblemsOnly() const { return m_rows.IsProblemsOnly() ? TRUE : FALSE; }
    // A check's result for the records shown: the rows are shaded by it, and the rows in
    // view painted again. FALSE when it is of another table (then nothing changes).
    BOOL SetProblems(std::shared_ptr<const LogProblems> pProblems);
    const std::shared_ptr<const LogProblems>& GetProblems() const { return m_rows.Problems(); }
    // The words of the problem rows' tips (LogRows::ProblemWords).
    void SetProblemWords(LogRows::ProblemWords words) { m_rows.SetProblemWords(std::move(words)); }
    // The records of the table, shown or not.
    uint32_t GetRecordCount() const { return m_rows.RecordCount(); }

    // The progress text shown while a long sort runs, and the message of a sort that found
    // no memory (its %s: the column's heading).
    void SetSortTexts(const CString& strWork, const CString& strNoMemory) {
        m_strSortWork = strWork;
        m_strSortNoMemory = strNoMemory;
    }

    // Row ordering (RowOrdering.cpp). FALSE when the rows could not be ordered (no memory;
    // a cancelled sort), with the rows, the state and the mark as they were.
    BOOL SortByColumn(int nColumn, BOOL bAscending);
    static int CompareRows(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);
    static BOOL IsNumberText(LPCSTR pszText);
    static BOOL IsDateText(LPCSTR pszText);
    static int CompareNumberTexts(LPCSTR pszA, LPCSTR pszB);
    static int CompareDateTexts(LPCSTR pszA, LPCSTR pszB);
    static BOOL IsDecimalText(LPCSTR pszText);
    static int CompareDecimalTexts(LPCSTR pszA, LPCSTR pszB);

    int GetColumnCount() const { return m_nColumns; }
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsAscending() const { return m_bAscending; }
    CSortHeaderCtrl& GetSortHeader() { return m_wndHeader; }

protected:
    void PreSubclassWindow() override;
    void OnColumnClick(NMHDR* pNMHDR, LRESULT* pResult);
    void OnDestroy();

    CSortHeaderCtrl m_wndHeader;
    int m_nColumns;
    int m_nSortColumn;
    BOOL m_bAscending;

private:
    void FreeAllRowTexts();

    RowTextsArena m_rowArena;
    // Sorts the rows by the current sort state through per-row keys that give exactly the
    // comparisons of CompareRows.
    BOOL SortByKeys();
    // The same for the records of an owner-data list.
    BOOL SortRecords(int nColumn, BOOL bAscending);
    // Runs a sort job of m_rows beside the window; true when it sorted or found nothing to
    // change, with the job ready for FinishSort.
    bool RunSortJob(LogRows::SortJob& job);
    // Says that a sort by nColumn found no memory, when a text for it was given.
    void TellSortFoundNoMemory(int nColumn);
    LogRows::Selection TakeSelection() const;
    // Shows only the marked records, or the problem records; or all of them again.
    BOOL ShowOnly(bool bProblems, BOOL bOn);
    BOOL ShowAllRows();
    // Selects the rows now showing the records, without scrolling.
    void RestoreSelection(const LogRows::Selection& selection);
    // Shows the rows anew, their number changed, keeping the selection and the view on the
    // current row.
    void ShowOrder(const LogRows::Selection& selection);

    LogRows m_rows;
    CString m_strSortWork;
    CString m_strSortNoMemory;
    bool m_bSortFoundNoMemory = false;
    std::vector<std::string> m_headings;

    DECLARE_MESSAGE_MAP()
};
