/*
 * Reads and sets a list control's selection as whole rows. Each function first finds the Qt item
 * view behind the control's handle and, without one, gives up with FALSE, an empty vector or -1.
 * GetSelectedRowRuns gives sorted runs that neither touch nor overlap, both ends included, and
 * SelectRowRuns takes the same form, so a selection can be read, kept and put back.
 */
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <algorithm>

#include "platform/ui/ListSelection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

QAbstractItemView* ViewOf(const CListCtrl& list) {
    auto* view = qobject_cast<QAbstractItemView*>(uiqt::ToWidget(list.GetSafeHwnd()));
    // A view without a model counts as no view, so callers use model() and selectionModel()
    // unchecked.
    return view != nullptr && view->model() != nullptr ? view : nullptr;
}

}  // namespace

BOOL SelectOnlyRow(CListCtrl& list, int nRow) {
    QAbstractItemView* view = ViewOf(list);
    if (!view || nRow < 0 || nRow >= view->model()->rowCount()) {
        return FALSE;
    }
    const QModelIndex index = view->model()->index(nRow, 0);
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return TRUE;
}

std::vector<std::pair<int, int>> GetSelectedRowRuns(const CListCtrl& list) {
    std::vector<std::pair<int, int>> runs;
    QAbstractItemView* view = ViewOf(list);
    if (!view) {
        return runs;
    }
    const int nColumns = view->model()->columnCount();
    for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
        // Only ranges over all the model's columns count; cells selected singly are left out.
        if (range.left() == 0 && range.right() == nColumns - 1) {
            runs.emplace_back(range.top(), range.bottom());
        }
    }
    std::sort(runs.begin(), runs.end());
    // Runs that touch or overlap become one.
    size_t nKept = 0;
    for (const auto& run : runs) {
        // Sorting leaves only the last kept run to compare: {0,2} and {3,5} become {0,5}, while
        // {4,5} would stay apart from {0,2}.
        if (nKept > 0 && run.first <= runs[nKept - 1].second + 1) {
            runs[nKept - 1].second = std::max(runs[nKept - 1].second, run.second);
        } else {
            runs[nKept++] = run;
        }
    }
    runs.resize(nKept);
    return runs;
}

BOOL SelectRowRuns(CListCtrl& list, const std::vector<std::pair<int, int>>& runs, int nCurrent) {
    QAbstractItemView* view = ViewOf(list);
    if (!view) {
        return FALSE;
    }
    QAbstractItemModel* model = view->model();
    const int nRows = model->rowCount();
    const int nLastColumn = model->columnCount() - 1;
    QItemSelection selection;
    for (const auto& [nFirst, nLast] : runs) {
        // Ends may come in either order and are cut to the rows there are: of 10 rows, {12,7}
        // selects 7..9 and {12,15} nothing.
        const int nTop = std::max(std::min(nFirst, nLast), 0);
        const int nBottom = std::min(std::max(nFirst, nLast), nRows - 1);
        if (nTop <= nBottom && nLastColumn >= 0) {
            selection.append(
                QItemSelectionRange(model->index(nTop, 0), model->index(nBottom, nLastColumn)));
        }
    }
    QItemSelectionModel* selectionModel = view->selectionModel();
    // A new current row would scroll the view to it; the view stays where it is.
    const int nTop = view->verticalScrollBar()->value();
    const int nLeft = view->horizontalScrollBar()->value();
    if (nCurrent >= 0 && nCurrent < nRows) {
        // NoUpdate moves the current cell alone, as the selection is replaced next.
        selectionModel->setCurrentIndex(model->index(nCurrent, 0), QItemSelectionModel::NoUpdate);
    }
    // With no runs left, this clears the selection.
    selectionModel->select(selection, QItemSelectionModel::ClearAndSelect);
    view->verticalScrollBar()->setValue(nTop);
    view->horizontalScrollBar()->setValue(nLeft);
    return TRUE;
}

int GetCurrentRow(const CListCtrl& list) {
    QAbstractItemView* view = ViewOf(list);
    if (!view || !view->currentIndex().isValid()) {
        return -1;
    }
    return view->currentIndex().row();
}
