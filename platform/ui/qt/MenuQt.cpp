/*
 * Copies a CMenu's items into a QMenu, each action carrying its command id as data, and reads the
 * id back from the action chosen.
 */
#include "platform/ui/qt/MenuQt.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include "platform/ui/qt/WindowLink.h"

namespace uiqt {

UINT TrackPopup(HMENU hMenu, QWidget* owner, const QPoint& globalPos) {
    CMenu menu;
    if (!menu.Attach(hMenu)) {
        return 0;
    }
    QMenu popup(owner);
    if (owner != nullptr) {
        popup.setFont(owner->font());
    }
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        const UINT state = menu.GetMenuState(i, MF_BYPOSITION);
        if ((state & MF_SEPARATOR) != 0) {
            popup.addSeparator();
            continue;
        }
        CString text;
        menu.GetMenuString(i, text, MF_BYPOSITION);
        // "&A" marks the access key on both platforms alike.
        QAction* action = popup.addAction(ToQString(text));
        action->setData(menu.GetMenuItemID(i));
        action->setEnabled((state & (MF_GRAYED | MF_DISABLED)) == 0);
    }
    // The popup now has its own texts, ids and states, so the handle is let go before exec, which
    // blocks until the popup closes.
    menu.Detach();
    QAction* chosen = popup.exec(globalPos);
    return chosen != nullptr ? chosen->data().toUInt() : 0;
}

}  // namespace uiqt
