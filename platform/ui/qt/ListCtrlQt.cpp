// The report list over a QTableView of our ListModel.
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/MergeSort.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

uiqt::ListView* ViewOf(const CWnd* pWnd) {
    return qobject_cast<uiqt::ListView*>(pWnd->GetWidget());
}

uiqt::ListModel* ModelOf(const CWnd* pWnd) {
    uiqt::ListView* pView = ViewOf(pWnd);
    return pView == nullptr ? nullptr : pView->Model();
}

// The width the list chooses for a column without one: its heading and a margin.
int ChosenWidth(const uiqt::ListView* pView, LPCSTR lpszHeading) {
    const QFontMetrics metrics(pView->Header()->font());
    return metrics.horizontalAdvance(uiqt::ToQString(lpszHeading)) + 16;
}

BOOL Sort(CWnd* pWnd, PFNLVCOMPARE pfnCompare, DWORD_PTR dwData, bool bByPosition) {
    uiqt::ListModel* pModel = ModelOf(pWnd);
    if (pModel == nullptr || pfnCompare == nullptr || pModel->IsOwnerData()) {
        return FALSE;
    }
    pModel->Flush();
    std::vector<int> order(static_cast<size_t>(pModel->RowCount()));
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> data;
    if (!bByPosition) {
        data.resize(order.size());
        for (size_t i = 0; i < data.size(); ++i) {
            pModel->GetRowData(static_cast<int>(i), &data[i]);
        }
    }
    const auto lParamSort = static_cast<LPARAM>(dwData);
    if (bByPosition) {
        uisort::StableMergeSort(order, [&](int a, int b) { return pfnCompare(a, b, lParamSort); });
    } else {
        uisort::StableMergeSort(
            order, [&](int a, int b) { return pfnCompare(data[a], data[b], lParamSort); });
    }
    pModel->Reorder(order);
    return TRUE;
}

}  // namespace

HWND CreateListViewWindow(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    auto* pView = new uiqt::ListView(uiqt::ToWidget(hParent));
    pView->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    pView->SetHeadingsClickable((dwStyle & LVS_NOSORTHEADER) == 0);
    uiqt::SetWindowStyle(pView, dwStyle);
    if (dwStyle & LVS_OWNERDATA) {
        pView->SetOwnerData();
    }
    uiqt::SetCtrlId(pView, static_cast<int>(nID));
    uiqt::SetCtrlId(pView->Header(), 0);
    return uiqt::ToHwnd(pView);
}

int CListCtrl::InsertColumn(int nCol, const LVCOLUMN* pColumn) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr || pColumn == nullptr) {
        return -1;
    }
    const LPCSTR lpszHeading =
        (pColumn->mask & LVCF_TEXT) && pColumn->pszText != nullptr ? pColumn->pszText : "";
    const int nFormat = (pColumn->mask & LVCF_FMT) ? (pColumn->fmt & HDF_JUSTIFYMASK) : 0;
    const int nIndex = pView->Model()->InsertColumn(nCol, lpszHeading, nFormat | HDF_STRING);
    if (nIndex < 0) {
        return -1;
    }
    const int nWidth =
        (pColumn->mask & LVCF_WIDTH) ? std::max(0, pColumn->cx) : ChosenWidth(pView, lpszHeading);
    pView->Header()->resizeSection(nIndex, nWidth);
    return nIndex;
}

int CListCtrl::InsertItem(const LVITEM* pItem) {
    uiqt::ListModel* pModel = ModelOf(this);
    // Rows are appended only: an index before the end would need a middle insertion,
    // which nothing here asks for.
    if (pModel == nullptr || pItem == nullptr || pItem->iItem < pModel->RowCount() ||
        pItem->iSubItem != 0) {
        return -1;
    }
    const LPCSTR lpszText =
        (pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr ? pItem->pszText : "";
    const int nRow = pModel->AppendRow(lpszText);
    if (nRow >= 0 && (pItem->mask & LVIF_PARAM)) {
        pModel->SetRowData(nRow, pItem->lParam);
    }
    return nRow;
}

BOOL CListCtrl::SetItem(const LVITEM* pItem) {
    uiqt::ListModel* pModel = ModelOf(this);
    if (pModel == nullptr || pItem == nullptr || pItem->iItem < 0 ||
        pItem->iItem >= pModel->RowCount()) {
        return FALSE;
    }
    if ((pItem->mask & LVIF_PARAM) && pItem->iSubItem != 0) {
        return FALSE;
    }
    if ((pItem->mask & LVIF_TEXT) &&
        !pModel->SetText(pItem->iItem, pItem->iSubItem,
                         pItem->pszText != nullptr ? pItem->pszText : "")) {
        return FALSE;
    }
    if (pItem->mask & LVIF_PARAM) {
        pModel->SetRowData(pItem->iItem, pItem->lParam);
    }
    return TRUE;
}

BOOL CListCtrl::GetItem(LVITEM* pItem) const {
    uiqt::ListModel* pModel = ModelOf(this);
    if (pModel == nullptr || pItem == nullptr || pItem->iItem < 0 ||
        pItem->iItem >= pModel->RowCount()) {
        return FALSE;
    }
    if (pItem->mask & LVIF_PARAM) {
        pModel->GetRowData(pItem->iItem, &pItem->lParam);
    }
    if ((pItem->mask & LVIF_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0) {
        const std::string_view text = pModel->Text(pItem->iItem, pItem->iSubItem);
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, text.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    uiqt::ListModel* pModel = ModelOf(this);
    return pModel == nullptr ? 0 : pModel->RowCount();
}

BOOL CListCtrl::SetItemCountEx(int iCount, DWORD dwFlags) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr || !pView->Model()->IsOwnerData() || iCount < 0) {
        return FALSE;
    }
    const int nTop = pView->verticalScrollBar()->value();
    pView->Model()->SetItemCount(iCount);
    if (dwFlags & LVSICF_NOSCROLL) {
        pView->verticalScrollBar()->setValue(nTop);
    }
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr || nItem < 0 || nItem >= pView->Model()->RowCount()) {
        return FALSE;
    }
    const QModelIndex index = pView->Model()->index(nItem, 0);
    if (bPartialOK && pView->visualRect(index).intersects(pView->viewport()->rect())) {
        return TRUE;
    }
    pView->scrollTo(index, QAbstractItemView::EnsureVisible);
    return TRUE;
}

BOOL CListCtrl::RedrawItems(int nFirst, int nLast) {
    uiqt::ListModel* pModel = ModelOf(this);
    if (pModel == nullptr) {
        return FALSE;
    }
    pModel->RowsChanged(nFirst, nLast);
    return TRUE;
}

int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return -1;
    }
    pView->Model()->Flush();  // rows appended since the last event are selectable too
    const int nRows = pView->Model()->RowCount();
    const int nFrom = nItem < 0 ? 0 : nItem + 1;
    if (nFrom >= nRows) {
        return -1;
    }
    if ((nFlags & LVNI_SELECTED) == 0) {
        return nFrom;
    }
    // From the selection's ranges rather than row by row: a list of millions of rows, all
    // selected, is walked in the time of its rows, not of its rows times the ranges.
    const int nColumns = pView->Model()->columnCount();
    int nNext = -1;
    for (const QItemSelectionRange& range : pView->selectionModel()->selection()) {
        if (range.left() != 0 || range.right() != nColumns - 1 || range.bottom() < nFrom) {
            continue;
        }
        const int nCandidate = std::max(range.top(), nFrom);
        if (nNext < 0 || nCandidate < nNext) {
            nNext = nCandidate;
        }
    }
    return nNext;
}

UINT CListCtrl::GetSelectedCount() const {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return 0;
    }
    pView->Model()->Flush();
    const int nColumns = pView->Model()->columnCount();
    qsizetype nRows = 0;
    for (const QItemSelectionRange& range : pView->selectionModel()->selection()) {
        // A row counts once whatever number of its cells are selected.
        if (range.left() == 0 && range.right() == nColumns - 1) {
            nRows += range.height();
        }
    }
    return static_cast<UINT>(nRows);
}

BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return FALSE;
    }
    uiqt::ListModel* pModel = pView->Model();
    pModel->Flush();
    if ((nMask & LVIS_FOCUSED) != 0 && (nState & LVIS_FOCUSED) != 0) {
        // The current row, where the keys start, without touching the selection.
        if (nItem < 0 || nItem >= pModel->RowCount()) {
            return FALSE;
        }
        pView->selectionModel()->setCurrentIndex(pModel->index(nItem, 0),
                                                 QItemSelectionModel::NoUpdate);
    }
    if ((nMask & LVIS_SELECTED) == 0) {
        return TRUE;
    }
    const bool bSelect = (nState & LVIS_SELECTED) != 0;
    QItemSelectionModel* pSelection = pView->selectionModel();
    if (nItem < 0) {
        if (!bSelect) {
            pSelection->clearSelection();
        } else if (pModel->RowCount() > 0 && pModel->columnCount() > 0) {
            pSelection->select(
                QItemSelection(pModel->index(0, 0),
                               pModel->index(pModel->RowCount() - 1, pModel->columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        return TRUE;
    }
    if (nItem >= pModel->RowCount()) {
        return FALSE;
    }
    pSelection->select(pModel->index(nItem, 0),
                       (bSelect ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
    return TRUE;
}

BOOL CListCtrl::DeleteAllItems() {
    uiqt::ListModel* pModel = ModelOf(this);
    if (pModel == nullptr) {
        return FALSE;
    }
    pModel->DeleteAllRows();
    return TRUE;
}

BOOL CListCtrl::SortItems(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(this, pfnCompare, dwData, false);
}

BOOL CListCtrl::SortItemsEx(PFNLVCOMPARE pfnCompare, DWORD_PTR dwData) {
    return Sort(this, pfnCompare, dwData, true);
}

DWORD CListCtrl::SetExtendedStyle(DWORD dwNewStyle) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return 0;
    }
    const DWORD dwOld = pView->ExtendedStyle();
    pView->SetExtendedStyle(dwNewStyle);
    return dwOld;
}

DWORD CListCtrl::GetExtendedStyle() const {
    uiqt::ListView* pView = ViewOf(this);
    return pView == nullptr ? 0 : pView->ExtendedStyle();
}

CHeaderCtrl* CListCtrl::GetHeaderCtrl() {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return nullptr;
    }
    HWND hHeader = uiqt::ToHwnd(pView->Header());
    if (auto* pAttached = dynamic_cast<CHeaderCtrl*>(CWnd::FromHandlePermanent(hHeader))) {
        return pAttached;
    }
    m_headerStandIn.m_hWnd = hHeader;
    return &m_headerStandIn;
}
