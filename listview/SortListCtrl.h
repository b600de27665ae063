// The report list of the log window: columns from one column spec, rows appended from one
// text per column, and a copy of every row's texts (its RowTexts) kept as the row's item
// data, which the ordering compares when a heading is clicked. The list owns every
// RowTexts block from AddRow until DeleteAllRows or the window's WM_DESTROY.
#pragma once

#include <iterator>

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

    // Row ordering (RowOrdering.cpp).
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

    DECLARE_MESSAGE_MAP()
};
