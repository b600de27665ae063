// The report list over our ListView and its ListModel, which ask the list's row source.
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/ui/ListCtrl.h"
#include "platform/ui/ListWindow.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// Null when the window has no widget or one of another class; each caller tests for it.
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

}  // namespace

// The rectangle's right and bottom are exclusive, so 10 to 210 makes a view 200 wide. The style
// bit LVS_NOSORTHEADER is a negative one: the headings are clickable when it is absent.
HWND CreateListViewWindow(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    auto* pView = new uiqt::ListView(uiqt::ToWidget(hParent));
    pView->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    pView->SetHeadingsClickable((dwStyle & LVS_NOSORTHEADER) == 0);
    uiqt::SetWindowStyle(pView, dwStyle);
    uiqt::SetCtrlId(pView, static_cast<int>(nID));
    uiqt::SetCtrlId(pView->Header(), 0);
    return uiqt::ToHwnd(pView);
}

BOOL CListCtrl::EnsureVisible(int nItem, BOOL bPartialOK) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView != nullptr) {
        // Appended rows may still wait to be announced; without this, a row just added would fail
        // the range check below.
        pView->Model()->Flush();
    }
    if (pView == nullptr || nItem < 0 || nItem >= pView->Model()->rowCount()) {
        return FALSE;
    }
    const QModelIndex index = pView->Model()->index(nItem, 0);
    // With bPartialOK, any overlap with the viewport is enough and the list doesn't scroll.
    if (bPartialOK && pView->visualRect(index).intersects(pView->viewport()->rect())) {
        return TRUE;
    }
    pView->scrollTo(index, QAbstractItemView::EnsureVisible);
    return TRUE;
}

// Searches after nItem, or from row 0 when it is negative, and returns -1 at the end. Passing each
// result back in walks the selection in ascending order.
int CListCtrl::GetNextItem(int nItem, int nFlags) const {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return -1;
    }
    pView->Model()->Flush();  // rows appended since the last event are selectable too
    const int nRows = pView->Model()->rowCount();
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
    // The ranges come in no fixed order, so all are examined and the lowest candidate is kept.
    // With rows 2-4 and 8-9 selected, nItem 2 gives max(2, 3) = 3, and nItem 4 skips the first
    // range and gives 8.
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

// Adds up the heights of the ranges that span all columns: rows 2-4 and 8-9 give 3 + 2 = 5.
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

// Handles focus first, then selection, each only if its mask bit is set. A negative nItem means
// all rows for the selection, but it is not a valid row for the focus and fails there before the
// selection is touched. A request to take the focus away has no effect.
BOOL CListCtrl::SetItemState(int nItem, UINT nState, UINT nMask) {
    uiqt::ListView* pView = ViewOf(this);
    if (pView == nullptr) {
        return FALSE;
    }
    uiqt::ListModel* pModel = pView->Model();
    pModel->Flush();
    if ((nMask & LVIS_FOCUSED) != 0 && (nState & LVIS_FOCUSED) != 0) {
        // The current row, where the keys start, without touching the selection.
        if (nItem < 0 || nItem >= pModel->rowCount()) {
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
            // Unlike clear(), this leaves the current row where it is.
            pSelection->clearSelection();
        } else if (pModel->rowCount() > 0 && pModel->columnCount() > 0) {
            // One range from corner to corner selects every row in a single step, whatever their
            // number.
            pSelection->select(
                QItemSelection(pModel->index(0, 0),
                               pModel->index(pModel->rowCount() - 1, pModel->columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        return TRUE;
    }
    if (nItem >= pModel->rowCount()) {
        return FALSE;
    }
    // The Rows flag widens the one index to the full row. GetNextItem and GetSelectedCount rely on
    // that, as they pass over ranges that don't reach from the first column to the last.
    pSelection->select(pModel->index(nItem, 0),
                       (bSelect ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                           QItemSelectionModel::Rows);
    return TRUE;
}

// Replaces the whole set of bits, so a caller who wants to add one must combine it with the
// present style.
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

namespace listwindow {

int InsertColumn(HWND hList, int nCol, const char* pszHeading, int nFormat, int nWidth) {
    auto* pView = qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList));
    if (pView == nullptr) {
        return -1;
    }
    // Only the justification bits of the format are kept. Owner drawing must be switched on
    // afterwards through the header's SetItem.
    const int nIndex =
        pView->Model()->InsertColumn(nCol, pszHeading, (nFormat & HDF_JUSTIFYMASK) | HDF_STRING);
    if (nIndex >= 0) {
        // The section exists only once the model has inserted the column, so the width comes
        // second. A negative width asks for a chosen one: a heading of 60 pixels gives 76.
        pView->Header()->resizeSection(nIndex,
                                       nWidth >= 0 ? nWidth : ChosenWidth(pView, pszHeading));
    }
    return nIndex;
}

// The model keeps this pointer and asks it for rows later, so the source must stay alive while it
// is set. Null empties the list.
void SetSource(HWND hList, RowSource* pSource) {
    if (auto* pView = qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList))) {
        pView->Model()->SetSource(pSource);
    }
}

void ShowAllRowsAnew(HWND hList, bool bKeepScroll) {
    auto* pView = qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList));
    if (pView == nullptr) {
        return;
    }
    // Read before the reset, which can move the scroll bar. If fewer rows remain, setValue limits
    // the old position to the bar's range.
    const int nTop = pView->verticalScrollBar()->value();
    pView->Model()->ShowAllRowsAnew();
    if (bKeepScroll) {
        pView->verticalScrollBar()->setValue(nTop);
    }
}

// Returns before the rows are shown; the model announces them from the event loop, or sooner if
// one of the calls above flushes it.
void ShowAppendedRows(HWND hList) {
    if (auto* pView = qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList))) {
        pView->Model()->ShowAppendedRows();
    }
}

// For new contents in rows already shown; it doesn't change their number.
void ShowChangedRows(HWND hList, int nFirst, int nLast) {
    if (auto* pView = qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList))) {
        pView->Model()->RowsChanged(nFirst, nLast);
    }
}

}  // namespace listwindow
