// The report list of the log window: columns from one column spec, rows appended from one
// text per column, and a copy of every row's texts (its RowTexts) kept as the row's item
// data, which the ordering compares when a heading is clicked. The list owns every
// RowTexts block from AddRow until DeleteAllRows or the window's WM_DESTROY.
//
// A list made with LVS_OWNERDATA shows the records of a log's table instead (SetRecords):
// a row is the index of its record, the texts are made for the rows painted by the listing's
// own formatter, and a click orders the indices by keys taken from the records, which give
// exactly the order CompareRows gives the texts. A long sort runs off the window's thread
// and can be cancelled; the order, the mark and the sort state change when it completes.
#pragma once

#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "datalog/LogTable.h"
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
    // pair (width -1: the list's choice). TRUE when the parse ran to its end, FALSE at the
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

    // Owner-data lists: shows every record of pTable (none: null), in file order; the sort
    // state and the mark stay as they are. FALSE, with the list empty, when there is no
    // memory for the rows.
    BOOL SetRecords(std::shared_ptr<const LogTable> pTable);
    const std::shared_ptr<const LogTable>& GetRecords() const { return m_pTable; }
    // The record shown in nRow, or UINT32_MAX for a row the list does not have.
    uint32_t RecordOfRow(int nRow) const;
    // The row that shows the record, or -1.
    int RowOfRecord(uint32_t nRecord) const;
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
    void OnGetDispInfo(NMHDR* pNMHDR, LRESULT* pResult);
    void OnCacheHint(NMHDR* pNMHDR, LRESULT* pResult);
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
    // Selects the rows now showing records (all rows: bAll) and makes current the one
    // showing nCurrent, without scrolling.
    void RestoreSelection(std::vector<uint32_t>& records, bool bAll, uint32_t nCurrent);
    // The texts of the record in nRow, from the rows made ready for painting when it is one.
    const LogRowTexts* RowTextsOf(int nRow);

    std::shared_ptr<const LogTable> m_pTable;
    std::vector<uint32_t> m_order;  // per row, its record
    // The texts of the rows last hinted as painted, m_nCacheFirst onwards.
    std::unique_ptr<LogRowTexts[]> m_pCache;
    int m_nCacheFirst = 0;
    int m_nCacheCount = 0;
    int m_nCacheSize = 0;
    LogRowTexts m_oneRow;  // a row outside the hinted ones
    CString m_strSortWork;
    CString m_strSortNoMemory;
    bool m_bSortFoundNoMemory = false;
    std::vector<std::string> m_headings;

    DECLARE_MESSAGE_MAP()
};
