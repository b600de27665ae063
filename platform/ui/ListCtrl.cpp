// The list's rows and its conveniences over its item records, whatever window shows them.
#include "platform/ui/ListCtrl.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <numeric>
#include <vector>

#include "platform/ui/ListWindow.h"
#include "platform/ui/MergeSort.h"

CListCtrl::CListCtrl() = default;

// The body runs before the members are destroyed, so m_texts is still whole when the window is
// told to let go of it.
CListCtrl::~CListCtrl() {
    // The window may outlive its object: it must not ask rows that are gone.
    if (m_hWnd != nullptr) {
        listwindow::SetSource(m_hWnd, nullptr);
    }
    m_headerStandIn.m_hWnd = nullptr;
}

// Ties the window to its rows. The handle must be set by now, because Source reads the window's
// style to choose between them; a source given to SetRowSource before there was a window is picked
// up here.
void CListCtrl::PreSubclassWindow() {
    CWnd::PreSubclassWindow();
    listwindow::SetSource(m_hWnd, Source());
}

bool CListCtrl::IsOwnerData() const {
    return (GetStyle() & LVS_OWNERDATA) != 0;
}

RowSource* CListCtrl::Source() {
    return IsOwnerData() ? m_pSource : &m_texts;
}

// The pointer is stored in every case but passed on only to a window with LVS_OWNERDATA; a list
// that keeps its own rows goes on showing m_texts.
void CListCtrl::SetRowSource(RowSource* pSource) {
    m_pSource = pSource;
    if (m_hWnd != nullptr && IsOwnerData()) {
        listwindow::SetSource(m_hWnd, pSource);
    }
}

// The window takes the column first, and the index it answers, not nCol, is where m_texts makes
// room, so that both agree on the columns. An owner-data list stops there, as its texts come from
// the source.
int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    if (m_hWnd == nullptr || pColumn == nullptr) {
        return -1;
    }
    const LPCSTR pszHeading =
        (pColumn->mask & LVCF_TEXT) && pColumn->pszText != nullptr ? pColumn->pszText : "";
    const int nFormat = (pColumn->mask & LVCF_FMT) ? pColumn->fmt : LVCFMT_LEFT;
    // Here -1 leaves the width to the list, so a negative width from the caller becomes 0 and
    // cannot be mistaken for it.
    const int nWidth = (pColumn->mask & LVCF_WIDTH) ? std::max(0, pColumn->cx) : -1;
    const int nIndex = listwindow::InsertColumn(m_hWnd, nCol, pszHeading, nFormat, nWidth);
    if (nIndex < 0 || IsOwnerData()) {
        return nIndex;
    }
    // When memory runs out, m_texts drops its rows but still counts the new column, so rows added
    // later have a cell for it.
    try {
        m_texts.InsertColumn(nIndex);
    } catch (const std::bad_alloc&) {
        listwindow::ShowAllRowsAnew(m_hWnd, false);  // the rows are gone, the column stays
    }
    return nIndex;
}

// The index returned is the row's real one, not iItem: with 5 rows, an iItem of 5 or 100 appends
// row 5, and 4 is refused. A list without columns refuses too, since AppendRow then answers -1, so
// columns come first.
int CListCtrl::InsertItem(const LVITEM* pItem) {
    // Rows are appended only: an index before the end would need a middle insertion, which
    // nothing here asks for.
    if (m_hWnd == nullptr || IsOwnerData() || pItem == nullptr ||
        pItem->iItem < m_texts.RowCount() || pItem->iSubItem != 0) {
        return -1;
    }
    const LPCSTR pszText =
        (pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr ? pItem->pszText : "";
    int nRow = -1;
    try {
        nRow = m_texts.AppendRow(pszText);
    } catch (const std::bad_alloc&) {
        return -1;
    }
    if (nRow < 0) {
        return -1;
    }
    if (pItem->mask & LVIF_PARAM) {
        m_texts.SetRowData(nRow, pItem->lParam);
    }
    // The window hears of the row only once its text and item data are both stored.
    listwindow::ShowAppendedRows(m_hWnd);
    return nRow;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
    if (m_hWnd == nullptr || IsOwnerData() || pItem == nullptr || pItem->iItem < 0 ||
        pItem->iItem >= m_texts.RowCount()) {
        return FALSE;
    }
    // Item data belongs to the whole row, so it is accepted only with subitem 0. The check stands
    // before the text is written, so that a refused call changes nothing.
    if ((pItem->mask & LVIF_PARAM) && pItem->iSubItem != 0) {
        return FALSE;
    }
    if (pItem->mask & LVIF_TEXT) {
        try {
            if (!m_texts.SetText(pItem->iItem, pItem->iSubItem,
                                 pItem->pszText != nullptr ? pItem->pszText : "")) {
                return FALSE;
            }
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
        listwindow::ShowChangedRows(m_hWnd, pItem->iItem, pItem->iItem);
    }
    if (pItem->mask & LVIF_PARAM) {
        m_texts.SetRowData(pItem->iItem, pItem->lParam);
    }
    return TRUE;
}

// Serves both kinds of list. An owner-data list has no item data and answers 0; without a source
// its count is 0, so every index fails here. In a list that keeps its rows, a column that does not
// exist gives an empty text and still TRUE.
BOOL CListCtrl::GetItem(LVITEM* pItem) const {
    if (m_hWnd == nullptr || pItem == nullptr || pItem->iItem < 0 ||
        pItem->iItem >= GetItemCount()) {
        return FALSE;
    }
    const bool bOwnerData = IsOwnerData();
    if (pItem->mask & LVIF_PARAM) {
        pItem->lParam = bOwnerData ? 0 : m_texts.RowData(pItem->iItem);
    }
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        std::string_view text;
        if (!bOwnerData) {
            text = m_texts.Text(pItem->iItem, pItem->iSubItem);
        } else if (m_pSource != nullptr) {
            text = m_pSource->CellText(pItem->iItem, pItem->iSubItem);
        }
        // One byte is held back for the zero: with cchTextMax 8, a text of 10 bytes gives its
        // first 7, and the result does not tell that it was cut.
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, text.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    if (m_hWnd == nullptr) {
        return 0;
    }
    if (!IsOwnerData()) {
        return m_texts.RowCount();
    }
    return m_pSource != nullptr ? m_pSource->RowCount() : 0;
}

// iCount is only checked for being negative and goes no further; GetItemCount asks the source
// itself. The source should therefore hold its new rows before this is called.
BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) {
    if (m_hWnd == nullptr || !IsOwnerData() || iCount < 0) {
        return FALSE;
    }
    listwindow::ShowAllRowsAnew(m_hWnd, (dwFlags & LVSICF_NOSCROLL) != 0);
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    listwindow::ShowChangedRows(m_hWnd, nFirst, nLast);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    // An owner-data list's rows belong to its source, which is left as it is; the window merely
    // shows them anew. The columns stay in both cases.
    if (!IsOwnerData()) {
        m_texts.Clear();
    }
    listwindow::ShowAllRowsAnew(m_hWnd, false);
    return TRUE;
}

// Sorts positions rather than rows: order[i] ends as the old position of the row that moves to i,
// and Reorder applies it in one step. Item data 30, 10, 20 under an ascending comparison gives the
// order 1, 2, 0. If memory runs out, the result is FALSE and the rows stand as before.
BOOL CListCtrl::Sort(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, bool bByPosition) {
    if (m_hWnd == nullptr || IsOwnerData() || pfnCompare == nullptr) {
        return FALSE;
    }
    const int nCount = m_texts.RowCount();
    const auto lParamSort = static_cast<LPARAM>(dwData);
    try {
        std::vector<int> order(static_cast<size_t>(nCount));
        std::iota(order.begin(), order.end(), 0);
        if (bByPosition) {
            uisort::StableMergeSort(order,
                                    [&](int a, int b) { return pfnCompare(a, b, lParamSort); });
        } else {
            // Item data is gathered by old position, which is what the entries of order are, so
            // both lookups in the comparison stay valid while order is being rearranged.
            std::vector<LPARAM> data(order.size());
            for (int i = 0; i < nCount; ++i) {
                data[i] = m_texts.RowData(i);
            }
            uisort::StableMergeSort(
                order, [&](int a, int b) { return pfnCompare(data[a], data[b], lParamSort); });
        }
        m_texts.Reorder(order);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    // An empty list has no last row to name; nCount - 1 would be -1.
    if (nCount > 0) {
        listwindow::ShowChangedRows(m_hWnd, 0, nCount - 1);
    }
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(pfnCompare, dwData, false);
}

BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(pfnCompare, dwData, true);
}

// An object that already has a window refuses a second one. TRUE means that the window was made
// and also attached to this object.
BOOL CListCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
    if (m_hWnd != nullptr) {
        return FALSE;
    }
    HWND hWnd = listwindow::Create(pParentWnd != nullptr ? pParentWnd->m_hWnd : nullptr, dwStyle,
                                   rect, nID);
    return hWnd != nullptr && SubclassWindow(hWnd);
}

int CListCtrl::InsertColumn(int nCol, LPCSTR lpszColumnHeading, int nFormat, int nWidth,
                            int nSubItem) {
    LVCOLUMN column{};
    column.mask = LVCF_FMT | LVCF_TEXT;
    column.fmt = nFormat;
    // The record's text pointer is not const, but the overload called below only reads through it.
    column.pszText = const_cast<LPSTR>(lpszColumnHeading);
    if (nWidth != -1) {
        column.mask |= LVCF_WIDTH;
        column.cx = nWidth;
    }
    if (nSubItem != -1) {
        column.mask |= LVCF_SUBITEM;
        column.iSubItem = nSubItem;
    }
    return InsertColumn(nCol, &column);
}

int CListCtrl::InsertItem(int nItem, LPCSTR lpszItem) {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.pszText = const_cast<LPSTR>(lpszItem);
    return InsertItem(&item);
}

BOOL CListCtrl::SetItemText(int nItem, int nSubItem, LPCSTR lpszText) {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = const_cast<LPSTR>(lpszText);
    return SetItem(&item);
}

// The buffer is emptied first, so a row that does not exist leaves an empty text rather than old
// bytes. The result is the length copied, not the full one: "Total" with nLen 4 gives 3.
int CListCtrl::GetItemText(int nItem, int nSubItem, LPSTR lpszText, int nLen) const {
    LVITEM item{};
    item.mask = LVIF_TEXT;
    item.iItem = nItem;
    item.iSubItem = nSubItem;
    item.pszText = lpszText;
    item.cchTextMax = nLen;
    if (lpszText != nullptr && nLen > 0) {
        lpszText[0] = '\0';
    }
    if (!GetItem(&item) || lpszText == nullptr) {
        return 0;
    }
    return static_cast<int>(std::strlen(lpszText));
}

BOOL CListCtrl::SetItemData(int nItem, DWORD_PTR dwData) {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    item.lParam = static_cast<LPARAM>(dwData);
    return SetItem(&item);
}

// 0 is also the answer for a row that does not exist and for an owner-data list, so it cannot be
// told from item data that is 0.
DWORD_PTR CListCtrl::GetItemData(int nItem) const {
    LVITEM item{};
    item.mask = LVIF_PARAM;
    item.iItem = nItem;
    return GetItem(&item) ? static_cast<DWORD_PTR>(item.lParam) : 0;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    if (m_hWnd == nullptr || nItem < 0 || nItem >= listwindow::RowCount(m_hWnd)) {
        return FALSE;
    }
    return listwindow::EnsureVisible(m_hWnd, nItem, bPartialOK != FALSE) ? TRUE : FALSE;
}

// The search begins behind nItem: -1 starts at row 0, 4 at row 5. Without LVNI_SELECTED the next
// row is itself the answer, so a loop that passes each result back in visits the rows in turn and
// ends at -1.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    if (m_hWnd == nullptr) {
        return -1;
    }
    const int nFrom = nItem < 0 ? 0 : nItem + 1;
    if (nFrom >= listwindow::RowCount(m_hWnd)) {
        return -1;
    }
    return (nFlags & LVNI_SELECTED) != 0 ? listwindow::NextSelected(m_hWnd, nFrom) : nFrom;
}

UINT CListCtrl::GetSelectedCount() const {
    return m_hWnd != nullptr ? listwindow::SelectedCount(m_hWnd) : 0;
}

// nMask says which bits count, nState what they become. The focus is handled first, and if it
// cannot move, the selection is left alone; nItem -1 is thus refused when the focus is set in the
// same call.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    if (m_hWnd == nullptr) {
        return FALSE;
    }
    const int nCount = listwindow::RowCount(m_hWnd);
    if ((nMask & LVIS_FOCUSED) != 0 && (nState & LVIS_FOCUSED) != 0) {
        // The current row, where the keys start, without touching the selection.
        if (nItem < 0 || nItem >= nCount || !listwindow::SetCurrentRow(m_hWnd, nItem)) {
            return FALSE;
        }
    }
    // A request that only clears the focus ends here: it succeeds without doing anything.
    if ((nMask & LVIS_SELECTED) == 0) {
        return TRUE;
    }
    if (nItem >= nCount) {
        return FALSE;
    }
    listwindow::SetSelected(m_hWnd, nItem < 0 ? -1 : nItem, (nState & LVIS_SELECTED) != 0);
    return TRUE;
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    return m_hWnd != nullptr ? listwindow::SetExtendedStyle(m_hWnd, dwNewStyle) : 0;
}

DWORD CListCtrl::GetExtendedStyle() const {
    return m_hWnd != nullptr ? listwindow::ExtendedStyle(m_hWnd) : 0;
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    HWND hHeader = listwindow::Header(m_hWnd);
    if (hHeader == nullptr) {
        return nullptr;
    }
    // An object attached to the header comes first, so the caller reaches the derived class that
    // draws its items. Otherwise one member of the list is pointed at the header again on each
    // call; it belongs to the list and must not be deleted.
    if (auto* pAttached = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(hHeader))) {
        return pAttached;
    }
    m_headerStandIn.m_hWnd = hHeader;
    return &m_headerStandIn;
}
