// The report list and its header over our ListView, ListModel and HeaderView: the window
// asks the list's row source for what it paints, and the selection is Qt's, kept per range of
// rows.
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>
#include <cstring>

#include "platform/ui/ListWindow.h"
#include "platform/ui/qt/HeaderView.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WidgetHandles.h"

namespace {

// Gives null when the handle's widget is null or not a ListView, so every function here tests the
// result before using it.
uiqt::ListView* ViewOf(HWND hList) {
    return qobject_cast<uiqt::ListView*>(uiqt::ToWidget(hList));
}

// The list's view with the rows appended so far announced, so that they can be selected.
uiqt::ListView* FlushedViewOf(HWND hList) {
    uiqt::ListView* pView = ViewOf(hList);
    if (pView != nullptr) {
        pView->Model()->Flush();
    }
    return pView;
}

// The width the list chooses for a column without one: its heading and a margin.
int ChosenWidth(const uiqt::ListView* pView, LPCSTR lpszHeading) {
    // The header's own font is measured, since the heading is drawn in it and it may differ from
    // the view's. The margin is in pixels: a heading 60 wide gives a column of 76.
    const QFontMetrics metrics(pView->Header()->font());
    return metrics.horizontalAdvance(uiqt::ToQString(lpszHeading)) + 16;
}

// The ranges of the selection that hold whole rows, as runs of rows.
template <class Visit>
void ForEachRowRange(const uiqt::ListView* pView, Visit visit) {
    const int nColumns = pView->Model()->columnCount();
    // The ranges come in the selection's order, which need not be the order of the rows. A visitor
    // that needs the lowest row or sorted runs must see to that itself, as NextSelected and
    // SelectedRuns do.
    for (const QItemSelectionRange& range : pView->selectionModel()->selection()) {
        // A row counts once whatever number of its cells are selected.
        if (range.left() == 0 && range.right() == nColumns - 1) {
            visit(range.top(), range.bottom());
        }
    }
}

// Reaches the list's model from its header alone, as the headerwindow functions get no list
// handle. Null when the widget is not a header or its model is not a ListModel.
uiqt::ListModel* HeaderModelOf(HWND hHeader) {
    auto* pHeader = qobject_cast<QHeaderView*>(uiqt::ToWidget(hHeader));
    return pHeader == nullptr ? nullptr : qobject_cast<uiqt::ListModel*>(pHeader->model());
}

}  // namespace

namespace listwindow {

// A parent widget, where there is one, owns the view and deletes it with its other children. The
// RECT's right and bottom lie just outside it, so left 10 and right 210 make a view 200 wide.
HWND Create(HWND hParent, DWORD dwStyle, const RECT& rect, UINT nID) {
    auto* pView = new uiqt::ListView(uiqt::ToWidget(hParent));
    pView->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    pView->SetHeadingsClickable((dwStyle & LVS_NOSORTHEADER) == 0);
    uiqt::SetWindowStyle(pView, dwStyle);
    uiqt::SetCtrlId(pView, static_cast<int>(nID));
    uiqt::SetCtrlId(pView->Header(), 0);
    return uiqt::ToHwnd(pView);
}

HWND Header(HWND hList) {
    uiqt::ListView* pView = ViewOf(hList);
    return pView != nullptr ? uiqt::ToHwnd(pView->Header()) : nullptr;
}

int InsertColumn(HWND hList, int nCol, const char* pszHeading, int nFormat, int nWidth) {
    uiqt::ListView* pView = ViewOf(hList);
    if (pView == nullptr) {
        return -1;
    }
    // Of the caller's format only the justification bits pass, and HDF_STRING is set whatever was
    // asked.
    const int nIndex =
        pView->Model()->InsertColumn(nCol, pszHeading, (nFormat & HDF_JUSTIFYMASK) | HDF_STRING);
    if (nIndex >= 0) {
        // The width goes to the index the model gave, not to nCol. A negative width asks for one
        // chosen from the heading, while 0 is taken as it is and hides the column.
        pView->Header()->resizeSection(nIndex,
                                       nWidth >= 0 ? nWidth : ChosenWidth(pView, pszHeading));
    }
    return nIndex;
}

DWORD SetExtendedStyle(HWND hList, DWORD dwStyle) {
    uiqt::ListView* pView = ViewOf(hList);
    if (pView == nullptr) {
        return 0;
    }
    // Read before the new style replaces it, as the caller is given the old one.
    const DWORD dwOld = pView->ExtendedStyle();
    pView->SetExtendedStyle(dwStyle);
    return dwOld;
}

DWORD ExtendedStyle(HWND hList) {
    uiqt::ListView* pView = ViewOf(hList);
    return pView == nullptr ? 0 : pView->ExtendedStyle();
}

void SetSource(HWND hList, RowSource* pSource) {
    if (uiqt::ListView* pView = ViewOf(hList)) {
        pView->Model()->SetSource(pSource);
    }
}

void ShowAllRowsAnew(HWND hList, bool bKeepScroll) {
    uiqt::ListView* pView = ViewOf(hList);
    if (pView == nullptr) {
        return;
    }
    // Taken before the model announces its rows anew, which can move the view. The value is a row
    // number, not pixels, and setValue holds it within the bar's range, so a list that has become
    // shorter ends at the last value it allows.
    const int nTop = pView->verticalScrollBar()->value();
    pView->Model()->ShowAllRowsAnew();
    if (bKeepScroll) {
        pView->verticalScrollBar()->setValue(nTop);
    }
}

void ShowAppendedRows(HWND hList) {
    if (uiqt::ListView* pView = ViewOf(hList)) {
        pView->Model()->ShowAppendedRows();
    }
}

void ShowChangedRows(HWND hList, int nFirst, int nLast) {
    if (uiqt::ListView* pView = ViewOf(hList)) {
        pView->Model()->RowsChanged(nFirst, nLast);
    }
}

int RowCount(HWND hList) {
    // Flushed first, so that rows appended but not yet announced are in the count.
    uiqt::ListView* pView = FlushedViewOf(hList);
    return pView != nullptr ? pView->Model()->rowCount() : 0;
}

bool EnsureVisible(HWND hList, int nRow, bool bPartialOK) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr || nRow < 0 || nRow >= pView->Model()->rowCount()) {
        return false;
    }
    const QModelIndex index = pView->Model()->index(nRow, 0);
    // Both rectangles are in viewport coordinates. With bPartialOK a row showing a single line of
    // pixels counts as visible, and the list does not move.
    if (bPartialOK && pView->visualRect(index).intersects(pView->viewport()->rect())) {
        return true;
    }
    pView->scrollTo(index, QAbstractItemView::EnsureVisible);
    return true;
}

void ShowPickedRow(HWND hList, int nRow) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView != nullptr && nRow >= 0 && nRow < pView->Model()->rowCount()) {
        // Asks for the row in the middle of the view, so that its neighbours on both sides show
        // too; EnsureVisible asks only that it be in view.
        pView->scrollTo(pView->Model()->index(nRow, 0), QAbstractItemView::PositionAtCenter);
    }
}

int CurrentRow(HWND hList) {
    // No flush is needed: only a row already announced can be the current one.
    uiqt::ListView* pView = ViewOf(hList);
    if (pView == nullptr || !pView->currentIndex().isValid()) {
        return -1;
    }
    return pView->currentIndex().row();
}

bool SetCurrentRow(HWND hList, int nRow) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr || nRow < 0 || nRow >= pView->Model()->rowCount()) {
        return false;
    }
    // NoUpdate moves the current row and leaves the selection alone; setCurrentIndex of the view
    // itself would select as well.
    pView->selectionModel()->setCurrentIndex(pView->Model()->index(nRow, 0),
                                             QItemSelectionModel::NoUpdate);
    return true;
}

// Gives the first selected row at or after nFrom, or -1. As nFrom itself counts, a caller walking
// the selection goes on from the row after the one it got.
int NextSelected(HWND hList, int nFrom) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr) {
        return -1;
    }
    // From the selection's ranges rather than row by row: a list of millions of rows, all
    // selected, is walked in the time of its rows, not of its rows times the ranges.
    int nNext = -1;
    ForEachRowRange(pView, [&](int nTop, int nBottom) {
        if (nBottom >= nFrom) {
            // A range that began before nFrom offers nFrom itself. With ranges 10 to 20 and 3 to 5
            // and nFrom 4, the first offers 10, the second 4, and 4 is kept as the lower.
            const int nCandidate = std::max(nTop, nFrom);
            if (nNext < 0 || nCandidate < nNext) {
                nNext = nCandidate;
            }
        }
    });
    return nNext;
}

UINT SelectedCount(HWND hList) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr) {
        return 0;
    }
    qsizetype nRows = 0;
    // Both ends of a range belong to it, so rows 3 to 5 count as three.
    ForEachRowRange(pView, [&](int nTop, int nBottom) { nRows += nBottom - nTop + 1; });
    return static_cast<UINT>(nRows);
}

std::vector<std::pair<int, int>> SelectedRuns(HWND hList) {
    std::vector<std::pair<int, int>> runs;
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr) {
        return runs;
    }
    ForEachRowRange(pView, [&](int nTop, int nBottom) { runs.emplace_back(nTop, nBottom); });
    // Sorted by first row, so that a run can only join the last one kept.
    std::sort(runs.begin(), runs.end());
    // Runs that touch or overlap become one.
    size_t nKept = 0;
    // Merges in place: nKept never passes the run being read, so nothing unread is overwritten.
    // From (0,3), (4,6), (8,9) the second joins the first, as 4 <= 3 + 1, giving (0,6); the third
    // stays apart, as 8 > 7.
    for (const auto& run : runs) {
        if (nKept > 0 && run.first <= runs[nKept - 1].second + 1) {
            // The larger end is kept, because a run may lie wholly inside the one before: (0,9)
            // and (2,4) stay (0,9).
            runs[nKept - 1].second = std::max(runs[nKept - 1].second, run.second);
        } else {
            runs[nKept++] = run;
        }
    }
    runs.resize(nKept);
    return runs;
}

void SetSelected(HWND hList, int nRow, bool bSelected) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr) {
        return;
    }
    uiqt::ListModel* pModel = pView->Model();
    QItemSelectionModel* pSelection = pView->selectionModel();
    // A negative row stands for all rows.
    if (nRow < 0) {
        if (!bSelected) {
            pSelection->clearSelection();
        } else if (pModel->rowCount() > 0 && pModel->columnCount() > 0) {
            // One range from the first cell to the last, so the cost does not grow with the number
            // of rows.
            pSelection->select(
                QItemSelection(pModel->index(0, 0),
                               pModel->index(pModel->rowCount() - 1, pModel->columnCount() - 1)),
                QItemSelectionModel::Select);
        }
        return;
    }
    if (nRow < pModel->rowCount()) {
        // The Rows flag widens the one cell to its whole row; ForEachRowRange passes over a range
        // that lacks a column.
        pSelection->select(pModel->index(nRow, 0), (bSelected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect) |
                                                       QItemSelectionModel::Rows);
    }
}

void SelectExactly(HWND hList, const std::vector<std::pair<int, int>>& runs, int nCurrent) {
    uiqt::ListView* pView = FlushedViewOf(hList);
    if (pView == nullptr) {
        return;
    }
    uiqt::ListModel* pModel = pView->Model();
    const int nRows = pModel->rowCount();
    const int nLastColumn = pModel->columnCount() - 1;
    QItemSelection selection;
    for (const auto& [nFirst, nLast] : runs) {
        // The ends may come in either order and may lie outside the list. In a list of 5 rows,
        // (7,3) becomes rows 3 to 4, while (9,12) becomes 9 to 4, which is empty and dropped.
        const int nTop = std::max(std::min(nFirst, nLast), 0);
        const int nBottom = std::min(std::max(nFirst, nLast), nRows - 1);
        if (nTop <= nBottom && nLastColumn >= 0) {
            selection.append(
                QItemSelectionRange(pModel->index(nTop, 0), pModel->index(nBottom, nLastColumn)));
        }
    }
    QItemSelectionModel* pSelection = pView->selectionModel();
    // A new current row would scroll the view to it; the view stays where it is.
    const int nTop = pView->verticalScrollBar()->value();
    const int nLeft = pView->horizontalScrollBar()->value();
    // A row outside the list leaves the current row as it was.
    if (nCurrent >= 0 && nCurrent < nRows) {
        pSelection->setCurrentIndex(pModel->index(nCurrent, 0), QItemSelectionModel::NoUpdate);
    }
    // Replaces the whole selection in one step; with no runs left it only clears.
    pSelection->select(selection, QItemSelectionModel::ClearAndSelect);
    pView->verticalScrollBar()->setValue(nTop);
    pView->horizontalScrollBar()->setValue(nLeft);
}

}  // namespace listwindow

namespace headerwindow {

// Gives -1 for a handle that is not a header, which tells it from a header without columns.
int Count(HWND hHeader) {
    auto* pHeader = qobject_cast<QHeaderView*>(uiqt::ToWidget(hHeader));
    return pHeader == nullptr ? -1 : pHeader->count();
}

// Each out pointer may be null when its value is not wanted, and none is written when the result
// is false.
bool Item(HWND hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText) {
    uiqt::ListModel* pModel = HeaderModelOf(hHeader);
    if (pModel == nullptr || nPos < 0 || nPos >= pModel->ColumnCount()) {
        return false;
    }
    if (pWidth != nullptr) {
        *pWidth = qobject_cast<QHeaderView*>(uiqt::ToWidget(hHeader))->sectionSize(nPos);
    }
    if (pFormat != nullptr) {
        *pFormat = pModel->HeaderFormat(nPos);
    }
    if (pText != nullptr) {
        *pText = pModel->Heading(nPos);
    }
    return true;
}

// A null pointer leaves that property of the column unchanged. The position is checked before
// anything is set, so a false result means no change.
bool SetItem(HWND hHeader, int nPos, const int* pWidth, const int* pFormat, const char* pszText) {
    uiqt::ListModel* pModel = HeaderModelOf(hHeader);
    if (pModel == nullptr || nPos < 0 || nPos >= pModel->ColumnCount()) {
        return false;
    }
    // Not null here, as HeaderModelOf gave a model only after the same cast had succeeded.
    auto* pHeader = qobject_cast<QHeaderView*>(uiqt::ToWidget(hHeader));
    if (pFormat != nullptr) {
        pModel->SetHeaderFormat(nPos, *pFormat);
    }
    if (pszText != nullptr) {
        pModel->SetHeading(nPos, pszText);
    }
    if (pWidth != nullptr) {
        pHeader->resizeSection(nPos, std::max(0, *pWidth));
    }
    // The headings are painted on the viewport, so that is the widget to update; the painting
    // itself follows from the event loop.
    pHeader->viewport()->update();
    return true;
}

}  // namespace headerwindow
