// The report list, its header and its selection over WC_LISTVIEW. The system's list is
// always an owner-data one: it asks the list's row source (the class library's kept rows, or
// the owner's) for the texts it paints, and keeps only the count, the selection and the view.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ListWindow.h"
#include "platform/ui/win32/Native.h"

namespace {

int SourceRows(HWND hList) {
    const RowSource* pSource = native::ListSource(hList);
    return pSource != nullptr ? pSource->RowCount() : 0;
}

// The selected rows as runs of neighbours.
std::vector<std::pair<int, int>> RunsOfSelected(native::Window hList) {
    std::vector<std::pair<int, int>> runs;
    const int nCount = native::ItemCount(hList);
    const UINT nSelected = native::SelectedCount(hList);
    if (nSelected == 0) {
        return runs;
    }
    // All of a large list is a usual selection (Ctrl+A): one run, without a walk.
    if (nCount > 0 && nSelected == static_cast<UINT>(nCount)) {
        runs.emplace_back(0, nCount - 1);
        return runs;
    }
    // Each search for the next selected row goes on to the end of the list when there is
    // none: the walk stops at the last one the count promises.
    UINT nFound = 0;
    for (int nRow = native::NextItem(hList, -1, LVNI_SELECTED); nRow >= 0;
         nRow = native::NextItem(hList, nRow, LVNI_SELECTED)) {
        if (!runs.empty() && runs.back().second + 1 == nRow) {
            runs.back().second = nRow;
        } else {
            runs.emplace_back(nRow, nRow);
        }
        if (++nFound == nSelected) {
            break;
        }
    }
    return runs;
}

// Lets go of the selected rows (and of the current row with bFocus) one by one: the system
// changes "every row" a row at a time (wine, at least), minutes for millions of rows, while
// usually a few rows are selected. All rows selected are let go of at once.
void ClearSelection(native::Window hList, bool bFocus) {
    const int nCount = native::ItemCount(hList);
    const std::vector<std::pair<int, int>> runs = RunsOfSelected(hList);
    if (runs.size() == 1 && runs[0].first == 0 && runs[0].second == nCount - 1) {
        native::SetItemState(hList, -1, 0, LVIS_SELECTED);
    } else {
        for (const auto& [nFirst, nLast] : runs) {
            for (int nRow = nFirst; nRow <= nLast; ++nRow) {
                native::SetItemState(hList, nRow, 0, LVIS_SELECTED);
            }
        }
    }
    if (bFocus) {
        constexpr UINT kFocused = 0x0001;  // LVNI_FOCUSED
        const int nCurrent = native::NextItem(hList, -1, kFocused);
        if (nCurrent >= 0) {
            native::SetItemState(hList, nCurrent, 0, LVIS_FOCUSED);
        }
    }
}

}  // namespace

namespace listwindow {

HWND Create(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    return static_cast<HWND>(native::CreateListWindow(
        hParent, dwStyle, native::Rect{rect.left, rect.top, rect.right, rect.bottom},
        static_cast<int>(nID)));
}

HWND Header(HWND hList) {
    return static_cast<HWND>(native::HeaderOf(hList));
}

DWORD SetExtendedStyle(HWND hList, DWORD dwStyle) {
    return native::SetExtendedStyle(hList, dwStyle);
}

DWORD ExtendedStyle(HWND hList) {
    return native::ExtendedStyle(hList);
}

int InsertColumn(HWND hList, int nCol, const char* pszHeading, int nFormat, int nWidth) {
    return native::InsertColumn(hList, nCol, pszHeading, nFormat & HDF_JUSTIFYMASK, nWidth);
}

void SetSource(HWND hList, RowSource* pSource) {
    native::SetListSource(hList, pSource);
    if (pSource == nullptr) {
        // Quietly, without a notification per row let go of: the list's object may be on
        // its way out.
        native::SetItemCount(hList, 0, 0);
        return;
    }
    ShowAllRowsAnew(hList, false);
}

void ShowAllRowsAnew(HWND hList, bool bKeepScroll) {
    ClearSelection(hList, /*bFocus=*/true);
    const int nCount = SourceRows(hList);
    native::SetItemCount(hList, nCount, bKeepScroll ? LVSICF_NOSCROLL : 0);
    if (!bKeepScroll && nCount > 0) {
        native::EnsureVisible(hList, 0, false);
    }
}

void ShowAppendedRows(HWND hList) {
    native::SetItemCount(hList, SourceRows(hList), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

void ShowChangedRows(HWND hList, int nFirst, int nLast) {
    native::RedrawItems(hList, nFirst, nLast);
}

int RowCount(HWND hList) {
    return native::ItemCount(hList);
}

bool EnsureVisible(HWND hList, int nRow, bool bPartialOK) {
    return native::EnsureVisible(hList, nRow, bPartialOK);
}

void ShowPickedRow(HWND hList, int nRow) {
    native::EnsureVisible(hList, nRow, false);
}

int CurrentRow(HWND hList) {
    constexpr UINT kFocused = 0x0001;  // LVNI_FOCUSED
    return native::NextItem(hList, -1, kFocused);
}

bool SetCurrentRow(HWND hList, int nRow) {
    return native::SetItemState(hList, nRow, LVIS_FOCUSED, LVIS_FOCUSED);
}

int NextSelected(HWND hList, int nFrom) {
    return native::NextItem(hList, nFrom - 1, LVNI_SELECTED);
}

UINT SelectedCount(HWND hList) {
    return native::SelectedCount(hList);
}

std::vector<std::pair<int, int>> SelectedRuns(HWND hList) {
    return RunsOfSelected(hList);
}

void SetSelected(HWND hList, int nRow, bool bSelected) {
    native::SetItemState(hList, nRow < 0 ? -1 : nRow, bSelected ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void SelectExactly(HWND hList, const std::vector<std::pair<int, int>>& runs, int nCurrent) {
    const int nRows = native::ItemCount(hList);
    ClearSelection(hList, /*bFocus=*/false);
    for (const auto& [nFirst, nLast] : runs) {
        const int nTop = std::max(std::min(nFirst, nLast), 0);
        const int nBottom = std::min(std::max(nFirst, nLast), nRows - 1);
        if (nTop == 0 && nBottom == nRows - 1) {
            native::SetItemState(hList, -1, LVIS_SELECTED, LVIS_SELECTED);
            continue;
        }
        for (int nRow = nTop; nRow <= nBottom; ++nRow) {
            native::SetItemState(hList, nRow, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    if (nCurrent >= 0 && nCurrent < nRows) {
        native::SetItemState(hList, nCurrent, LVIS_FOCUSED, LVIS_FOCUSED);
    }
}

}  // namespace listwindow

namespace headerwindow {

int Count(HWND hHeader) {
    return native::HeaderCount(hHeader);
}

bool Item(HWND hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText) {
    if (nPos < 0 || nPos >= native::HeaderCount(hHeader)) {
        return false;
    }
    int nWidth = 0;
    int nFormat = 0;
    if (!native::HeaderItem(hHeader, nPos, &nWidth, &nFormat, pText)) {
        return false;
    }
    if (pWidth != nullptr) {
        *pWidth = nWidth;
    }
    if (pFormat != nullptr) {
        *pFormat = nFormat;
    }
    return true;
}

bool SetItem(HWND hHeader, int nPos, const int* pWidth, const int* pFormat, const char* pszText) {
    if (nPos < 0 || nPos >= native::HeaderCount(hHeader)) {
        return false;
    }
    return native::SetHeaderItem(hHeader, nPos, pWidth, pFormat, pszText);
}

}  // namespace headerwindow
