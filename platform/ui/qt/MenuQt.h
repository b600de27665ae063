// Shows a CMenu's items as a QMenu.
#pragma once

#include <QFont>
#include <QPoint>

#include "platform/ui/Menu.h"

class QWidget;

namespace uiqt {

// Runs the menu as a popup at `globalPos` in `owner`'s font and gives the
// command of the item chosen, or 0 when the popup was dismissed.
UINT TrackPopup(HMENU hMenu, QWidget* owner, const QPoint& globalPos);

}  // namespace uiqt
