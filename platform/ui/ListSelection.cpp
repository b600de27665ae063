/*
 * Picks rows of a list and reads its selection back by passing the list's window handle to the
 * listwindow functions. Nothing is stored here, and a list without a window answers FALSE, -1 or
 * no runs.
 */
#include "platform/ui/ListSelection.h"

#include "platform/ui/ListWindow.h"

BOOL SelectOnlyRow(CListCtrl& list, int nRow) {
    HWND hList = list.GetSafeHwnd();
    if (hList == nullptr || nRow < 0 || nRow >= listwindow::RowCount(hList)) {
        return FALSE;
    }
    // A single row is a run whose first and last row are the same. It is selected before it is
    // brought into view.
    listwindow::SelectExactly(hList, {{nRow, nRow}}, nRow);
    listwindow::ShowPickedRow(hList, nRow);
    return TRUE;
}

std::vector<std::pair<int, int>> GetSelectedRowRuns(const CListCtrl& list) {
    HWND hList = list.GetSafeHwnd();
    return hList != nullptr ? listwindow::SelectedRuns(hList) : std::vector<std::pair<int, int>>{};
}

BOOL SelectRowRuns(CListCtrl& list, const std::vector<std::pair<int, int>>& runs, int nCurrent) {
    HWND hList = list.GetSafeHwnd();
    if (hList == nullptr) {
        return FALSE;
    }
    listwindow::SelectExactly(hList, runs, nCurrent);
    return TRUE;
}

int GetCurrentRow(const CListCtrl& list) {
    HWND hList = list.GetSafeHwnd();
    return hList != nullptr ? listwindow::CurrentRow(hList) : -1;
}
