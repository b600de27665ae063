// The report list, its header and its selection over WC_LISTVIEW. The system's list is
// always an owner-data one: a list that keeps its rows keeps them here and answers the
// system's text requests from them, so a sort reorders them in place.
#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/MergeSort.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/WindowLink.h"

namespace {

struct Rows {
    std::vector<std::vector<std::string>> texts;  // per row, its cells
    std::vector<LPARAM> data;
    std::string answer;  // the text last given to the system
};

std::unordered_map<HWND, Rows>& KeptRows() {
    static std::unordered_map<HWND, Rows> rows;
    return rows;
}

Rows* RowsOf(HWND hList) {
    if (hList == nullptr) {
        return nullptr;
    }
    auto it = KeptRows().find(hList);
    if (it == KeptRows().end()) {
        return nullptr;
    }
    if (!native::IsWindow(hList)) {
        KeptRows().erase(it);  // the handle may be given to a new window
        return nullptr;
    }
    return &it->second;
}

void ShowCount(HWND hList, const Rows& rows) {
    native::SetItemCount(hList, static_cast<int>(rows.texts.size()),
                         LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
}

BOOL Sort(CListCtrl& list, PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, bool bByPosition) {
    Rows* pRows = RowsOf(list.m_hWnd);
    if (pRows == nullptr || pfnCompare == nullptr) {
        return FALSE;
    }
    std::vector<int> order(pRows->texts.size());
    std::iota(order.begin(), order.end(), 0);
    const auto lParamSort = static_cast<LPARAM>(dwData);
    if (bByPosition) {
        uisort::StableMergeSort(order, [&](int a, int b) { return pfnCompare(a, b, lParamSort); });
    } else {
        uisort::StableMergeSort(order, [&](int a, int b) {
            return pfnCompare(pRows->data[a], pRows->data[b], lParamSort);
        });
    }
    Rows sorted;
    sorted.texts.reserve(order.size());
    sorted.data.reserve(order.size());
    for (int nOld : order) {
        sorted.texts.push_back(std::move(pRows->texts[nOld]));
        sorted.data.push_back(pRows->data[nOld]);
    }
    pRows->texts = std::move(sorted.texts);
    pRows->data = std::move(sorted.data);
    if (!pRows->texts.empty()) {
        native::RedrawItems(list.m_hWnd, 0, static_cast<int>(pRows->texts.size()) - 1);
    }
    return TRUE;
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

namespace uiwin {

void KeepRows(HWND hList) {
    if (hList != nullptr) {
        KeptRows()[hList] = Rows{};
    }
}

bool KeepsRows(HWND hList) {
    return RowsOf(hList) != nullptr;
}

bool AnswerFromRows(HWND hList, NMLVDISPINFO* pInfo) {
    Rows* pRows = RowsOf(hList);
    if (pRows == nullptr) {
        return false;
    }
    LVITEM& item = pInfo->item;
    if ((item.mask & LVIF_TEXT) != 0) {
        pRows->answer.clear();
        if (item.iItem >= 0 && static_cast<size_t>(item.iItem) < pRows->texts.size() &&
            item.iSubItem >= 0) {
            const auto& cells = pRows->texts[static_cast<size_t>(item.iItem)];
            if (static_cast<size_t>(item.iSubItem) < cells.size()) {
                pRows->answer = cells[static_cast<size_t>(item.iSubItem)];
            }
        }
        item.pszText = pRows->answer.data();
    }
    return true;
}

}  // namespace uiwin

HWND CreateListViewWindow(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    auto hList = static_cast<HWND>(native::CreateListWindow(
        hParent, dwStyle, native::Rect{rect.left, rect.top, rect.right, rect.bottom},
        static_cast<int>(nID)));
    if (hList != nullptr && (dwStyle & LVS_OWNERDATA) == 0) {
        uiwin::KeepRows(hList);
    }
    return hList;
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    if (m_hWnd == nullptr || pColumn == nullptr) {
        return -1;
    }
    const LPCSTR lpszHeading =
        (pColumn->mask & LVCF_TEXT) && pColumn->pszText != nullptr ? pColumn->pszText : "";
    const int nFormat = (pColumn->mask & LVCF_FMT) ? (pColumn->fmt & HDF_JUSTIFYMASK) : 0;
    const int nWidth = (pColumn->mask & LVCF_WIDTH) ? std::max(0, pColumn->cx) : -1;
    const int nIndex = native::InsertColumn(m_hWnd, nCol, lpszHeading, nFormat, nWidth);
    if (nIndex >= 0) {
        if (Rows* pRows = RowsOf(m_hWnd)) {
            for (auto& cells : pRows->texts) {
                if (static_cast<size_t>(nIndex) < cells.size()) {
                    cells.insert(cells.begin() + nIndex, std::string());
                }
            }
        }
    }
    return nIndex;
}

int CListCtrl::InsertItem(const LVITEM* pItem) {
    Rows* pRows = RowsOf(m_hWnd);
    // Rows are appended only, as on the other platform.
    if (pRows == nullptr || pItem == nullptr ||
        pItem->iItem < static_cast<int>(pRows->texts.size()) || pItem->iSubItem != 0 ||
        pRows->texts.size() >= static_cast<size_t>(INT32_MAX)) {
        return -1;
    }
    const LPCSTR lpszText =
        (pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr ? pItem->pszText : "";
    pRows->texts.push_back({std::string(lpszText)});
    pRows->data.push_back((pItem->mask & LVIF_PARAM) ? pItem->lParam : 0);
    ShowCount(m_hWnd, *pRows);
    return static_cast<int>(pRows->texts.size()) - 1;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
    Rows* pRows = RowsOf(m_hWnd);
    if (pRows == nullptr || pItem == nullptr || pItem->iItem < 0 ||
        static_cast<size_t>(pItem->iItem) >= pRows->texts.size() || pItem->iSubItem < 0) {
        return FALSE;
    }
    if ((pItem->mask & LVIF_PARAM) && pItem->iSubItem != 0) {
        return FALSE;
    }
    if (pItem->mask & LVIF_TEXT) {
        const int nColumns = native::HeaderCount(native::HeaderOf(m_hWnd));
        if (pItem->iSubItem >= std::max(nColumns, 1)) {
            return FALSE;
        }
        auto& cells = pRows->texts[static_cast<size_t>(pItem->iItem)];
        if (cells.size() <= static_cast<size_t>(pItem->iSubItem)) {
            cells.resize(static_cast<size_t>(pItem->iSubItem) + 1);
        }
        cells[static_cast<size_t>(pItem->iSubItem)] =
            pItem->pszText != nullptr ? pItem->pszText : "";
        native::RedrawItems(m_hWnd, pItem->iItem, pItem->iItem);
    }
    if (pItem->mask & LVIF_PARAM) {
        pRows->data[static_cast<size_t>(pItem->iItem)] = pItem->lParam;
    }
    return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const {
    Rows* pRows = RowsOf(m_hWnd);
    if (pRows == nullptr || pItem == nullptr || pItem->iItem < 0 ||
        static_cast<size_t>(pItem->iItem) >= pRows->texts.size()) {
        return FALSE;
    }
    if (pItem->mask & LVIF_PARAM) {
        pItem->lParam = pRows->data[static_cast<size_t>(pItem->iItem)];
    }
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        const auto& cells = pRows->texts[static_cast<size_t>(pItem->iItem)];
        const std::string empty;
        const std::string& text =
            pItem->iSubItem >= 0 && static_cast<size_t>(pItem->iSubItem) < cells.size()
                ? cells[static_cast<size_t>(pItem->iSubItem)]
                : empty;
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, text.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    if (const Rows* pRows = RowsOf(m_hWnd)) {
        return static_cast<int>(pRows->texts.size());
    }
    return m_hWnd != nullptr ? native::ItemCount(m_hWnd) : 0;
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) {
    if (m_hWnd == nullptr || RowsOf(m_hWnd) != nullptr || iCount < 0) {
        return FALSE;
    }
    // New contents: nothing stays selected and, unless told otherwise, the top shows.
    ClearSelection(m_hWnd, /*bFocus=*/true);
    native::SetItemCount(m_hWnd, iCount, dwFlags & LVSICF_NOSCROLL);
    if ((dwFlags & LVSICF_NOSCROLL) == 0 && iCount > 0) {
        native::EnsureVisible(m_hWnd, 0, FALSE);
    }
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    if (m_hWnd == nullptr || nItem < 0 || nItem >= GetItemCount()) {
        return FALSE;
    }
    return native::EnsureVisible(m_hWnd, nItem, bPartialOK != FALSE);
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    native::RedrawItems(m_hWnd, nFirst, nLast);
    return TRUE;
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

BOOL CListCtrl::DeleteAllItems() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    if (Rows* pRows = RowsOf(m_hWnd)) {
        pRows->texts.clear();
        pRows->data.clear();
    }
    ClearSelection(m_hWnd, /*bFocus=*/true);
    native::SetItemCount(m_hWnd, 0, 0);
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(*this, pfnCompare, dwData, false);
}

BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(*this, pfnCompare, dwData, true);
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
