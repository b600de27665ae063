// What the class library's list and its header ask of the windows that show them: the one
// interface each backend gives for its toolkit's report list. No window keeps a row: it asks
// its source for the count and the texts of the rows it paints. Events (a heading clicked,
// the current row changed, an owner-drawn heading to paint) come back as messages to the
// list's parent, as the system sends them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ListTypes.h"
#include "platform/ui/RowSource.h"

namespace listwindow {

// Makes a report list window (LVS_ styles) inside hParent; nullptr when it cannot.
HWND Create(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID);
// The list's header window.
HWND Header(HWND hList);

// Inserts a heading at nCol (format LVCFMT_); nWidth -1: the list chooses the width. Gives
// the column's index, or -1.
int InsertColumn(HWND hList, int nCol, const char* pszHeading, int nFormat, int nWidth);
// LVS_EX_ styles; each gives the styles before.
DWORD SetExtendedStyle(HWND hList, DWORD dwStyle);
DWORD ExtendedStyle(HWND hList);

// From now on the list shows pSource's rows (nullptr: none). The rows shown are asked for
// anew, as after ShowAllRowsAnew.
void SetSource(HWND hList, RowSource* pSource);
// Every row may have changed and their number too: the list forgets its selection and,
// unless bKeepScroll, goes back to its top.
void ShowAllRowsAnew(HWND hList, bool bKeepScroll);
// Rows were appended to the source; those before them are as they were, selection
// included. A backend may announce several appends at once, but before any other change.
void ShowAppendedRows(HWND hList);
// Rows nFirst..nLast show other texts now (a sort, an edit); their number is the same.
void ShowChangedRows(HWND hList, int nFirst, int nLast);
// The rows the window shows (appends announced included).
int RowCount(HWND hList);

// Scrolls so that nRow is in view (bPartialOK: a part of it is enough).
bool EnsureVisible(HWND hList, int nRow, bool bPartialOK);
// Scrolls a row picked from elsewhere into view, where the toolkit shows such a row.
void ShowPickedRow(HWND hList, int nRow);

// The current row (where the keys act), or -1; setting it leaves the selection alone.
int CurrentRow(HWND hList);
bool SetCurrentRow(HWND hList, int nRow);
// The first selected row at or after nFrom, or -1.
int NextSelected(HWND hList, int nFrom);
UINT SelectedCount(HWND hList);
// The selected rows as runs of first and last row, ascending and apart from each other.
std::vector<std::pair<int, int>> SelectedRuns(HWND hList);
// Selects or lets go of one row, or of every row with nRow -1.
void SetSelected(HWND hList, int nRow, bool bSelected);
// Selects exactly the rows of runs (within the rows) and makes nCurrent the current row
// (none: -1), without scrolling.
void SelectExactly(HWND hList, const std::vector<std::pair<int, int>>& runs, int nCurrent);

}  // namespace listwindow

namespace headerwindow {

int Count(HWND hHeader);
// What is asked for (nullptr: not): width, HDF_ format, text. False for no such item.
bool Item(HWND hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText);
// What is given (nullptr: unchanged). False for no such item.
bool SetItem(HWND hHeader, int nPos, const int* pWidth, const int* pFormat, const char* pszText);

}  // namespace headerwindow
