/*
 * Gives a window a key that acts as a command, and moves a list's selection to a single row. Both
 * functions find the widget behind the handle first and return FALSE when they can't act.
 */
#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QShortcut>

#include "platform/ui/DialogKeys.h"
#include "platform/ui/Messages.h"
#include "platform/ui/qt/WindowLink.h"

BOOL AddCommandShortcut(CWnd& window, LPCSTR pszKey, UINT nID) {
    QWidget* widget = uiqt::ToWidget(window.GetSafeHwnd());
    const QKeySequence key(uiqt::ToQString(pszKey));
    if (!widget || key.isEmpty()) {
        return FALSE;
    }
    auto* shortcut = new QShortcut(key, widget);
    const HWND hWnd = window.GetSafeHwnd();
    // The handler keeps the handle, not the CWnd, and the connection ends with the widget.
    QObject::connect(shortcut, &QShortcut::activated, widget,
                     [hWnd, nID] { SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nID, 0), 0); });
    return TRUE;
}

BOOL SelectOnlyRow(CListCtrl& list, int nRow) {
    auto* view = qobject_cast<QAbstractItemView*>(uiqt::ToWidget(list.GetSafeHwnd()));
    if (!view || !view->model() || nRow < 0 || nRow >= view->model()->rowCount()) {
        return FALSE;
    }
    const QModelIndex index = view->model()->index(nRow, 0);
    // Making the row current as well lets the arrow keys go on from it.
    view->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(index, QAbstractItemView::PositionAtCenter);
    return TRUE;
}
