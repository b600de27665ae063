// The report list, its header and its selection over WC_LISTVIEW. The system's list is
// always an owner-data one: it asks the list's row source (the class library's kept rows, or
// the owner's) for the texts it paints, and keeps only the count, the selection and the view.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ListWindow.h"
#include "platform/ui/win32/Native.h"

namespace {

int SourceRows(HWND hList) {
    const RowSource* pSource = native::ListSource(hList);
    return pSource != nullptr ? pSource->RowCount() : 0;
}

// The selected rows as runs of neighbours.
std::vector<std::pair<int, int>> SelectedRuns(native::Window hList) {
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
    const std::vector<std::pair<int, int>> runs = SelectedRuns(hList);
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

HWND CreateListViewWindow(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    return static_cast<HWND>(native::CreateListWindow(
        hParent, dwStyle, native::Rect{rect.left, rect.top, rect.right, rect.bottom},
        static_cast<int>(nID)));
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    if (m_hWnd == nullptr || nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    return native::EnsureVisible(m_hWnd, nItem, bPartialOK != FALSE);
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (m_hWnd == nullptr) {
        return -1;
    }
    return native::NextItem(m_hWnd, nItem, static_cast<uint32_t>(nFlags));
}

UINT CListCtrl::GetSelectedCount() const {
    return m_hWnd != nullptr ? native::SelectedCount(m_hWnd) : 0;
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    const int nCount = GetItemCount();
    if ((nMask & LVIS_FOCUSED) != 0 && (nState & LVIS_FOCUSED) != 0) {
        // The current row, where the keys start, without touching the selection.
        if (nItem < 0 || nItem >= nCount) {
            return FALSE;
        }
        native::SetItemState(m_hWnd, nItem, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    if ((nMask & LVIS_SELECTED) == 0) {
        return TRUE;
    }
    if (nItem >= nCount) {
        return FALSE;
    }
    return native::SetItemState(m_hWnd, nItem < 0 ? -1 : nItem, nState & LVIS_SELECTED,
                                LVIS_SELECTED);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return m_hWnd != nullptr ? native::SetExtendedStyle(m_hWnd, dwNewStyle) : 0;
}

DWORD CListCtrl::GetExtendedStyle() const {
    if (m_hWnd == nullptr) {
        return 0;
    }
    return native::ExtendedStyle(m_hWnd);
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    auto hHeader = static_cast<HWND>(native::HeaderOf(m_hWnd));
    if (auto* pAttached = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(hHeader))) {
        return pAttached;
    }
    m_headerStandIn.m_hWnd = hHeader;
    return &m_headerStandIn;
}

int CHeaderCtrl::GetItemCount() const {
    return m_hWnd != nullptr ? native::HeaderCount(m_hWnd) : -1;
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pItem) const {
    if (m_hWnd == nullptr || pItem == nullptr || nPos < 0 || nPos >= GetItemCount()) {
        return FALSE;
    }
    int nWidth = 0;
    int nFormat = 0;
    std::string text;
    const bool bText =
        (pItem->mask & HDI_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0;
    if (!native::HeaderItem(m_hWnd, nPos, &nWidth, &nFormat, bText ? &text : nullptr)) {
        return FALSE;
    }
    if (pItem->mask & HDI_WIDTH) {
        pItem->cxy = nWidth;
    }
    if (pItem->mask & HDI_FORMAT) {
        pItem->fmt = nFormat;
    }
    if (bText) {
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, text.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pItem) {
    if (m_hWnd == nullptr || pItem == nullptr || nPos < 0 || nPos >= GetItemCount()) {
        return FALSE;
    }
    const int nWidth = pItem->cxy;
    const int nFormat = pItem->fmt;
    return native::SetHeaderItem(m_hWnd, nPos, (pItem->mask & HDI_WIDTH) ? &nWidth : nullptr,
                                 (pItem->mask & HDI_FORMAT) ? &nFormat : nullptr,
                                 (pItem->mask & HDI_TEXT) ? pItem->pszText : nullptr);
}

BOOL SelectOnlyRow(CListCtrl& list, int nRow) {
    if (list.m_hWnd == nullptr || nRow < 0 || nRow >= list.GetItemCount()) {
        return FALSE;
    }
    ClearSelection(list.m_hWnd, /*bFocus=*/false);
    native::SetItemState(list.m_hWnd, nRow, LVIS_SELECTED | LVIS_FOCUSED,
                         LVIS_SELECTED | LVIS_FOCUSED);
    native::EnsureVisible(list.m_hWnd, nRow, FALSE);
    return TRUE;
}

std::vector<std::pair<int, int>> GetSelectedRowRuns(const CListCtrl& list) {
    if (list.m_hWnd == nullptr) {
        return {};
    }
    return SelectedRuns(list.m_hWnd);
}

BOOL SelectRowRuns(CListCtrl& list, const std::vector<std::pair<int, int>>& runs, int nCurrent) {
    if (list.m_hWnd == nullptr) {
        return FALSE;
    }
    const int nRows = list.GetItemCount();
    ClearSelection(list.m_hWnd, /*bFocus=*/false);
    for (const auto& [nFirst, nLast] : runs) {
        const int nTop = std::max(std::min(nFirst, nLast), 0);
        const int nBottom = std::min(std::max(nFirst, nLast), nRows - 1);
        if (nTop == 0 && nBottom == nRows - 1) {
            native::SetItemState(list.m_hWnd, -1, LVIS_SELECTED, LVIS_SELECTED);
            continue;
        }
        for (int nRow = nTop; nRow <= nBottom; ++nRow) {
            native::SetItemState(list.m_hWnd, nRow, LVIS_SELECTED, LVIS_SELECTED);
        }
    }
    if (nCurrent >= 0 && nCurrent < nRows) {
        native::SetItemState(list.m_hWnd, nCurrent, LVIS_FOCUSED, LVIS_FOCUSED);
    }
    return TRUE;
}

int GetCurrentRow(const CListCtrl& list) {
    if (list.m_hWnd == nullptr) {
        return -1;
    }
    constexpr UINT kFocused = 0x0001;  // LVNI_FOCUSED
    return native::NextItem(list.m_hWnd, -1, kFocused);
}

namespace listwindow {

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

}  // namespace listwindow
