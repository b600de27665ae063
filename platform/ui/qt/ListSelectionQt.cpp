#include <QAbstractItemView>
#include <QItemSelectionModel>

#include "platform/ui/ListSelection.h"
#include "platform/ui/Messages.h"
#include "platform/ui/qt/WindowLink.h"

BOOL SelectOnlyRow(CListCtrl& list, int nRow) {
    auto* view = qobject_cast<QAbstractItemView*>(uiqt::ToWidget(list.GetSafeHwnd()));
    if (!view || !view->model() || nRow < 0 || nRow >= view->model()->rowCount()) {
        return FALSE;
    }
    const QModelIndex index = view->model()->index(nRow, 0);
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return TRUE;
}
