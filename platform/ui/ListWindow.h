// What the class library's list asks of the window that shows it. Each backend gives
// these for its toolkit's list; none of them keeps a row: the window asks its source for
// the count and the texts of the rows it paints.
#pragma once

#include "platform/ui/RowSource.h"
#include "platform/ui/UiTypes.h"

namespace listwindow {

// Inserts a heading at nCol; nWidth -1: the list chooses the width. Gives the column's
// index, or -1.
int InsertColumn(HWND hList, int nCol, const char* pszHeading, int nFormat, int nWidth);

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

}  // namespace listwindow
