// Window places over Qt: the widget's geometry without its frame, which is what
// setGeometry takes back; the frame's margins count when the place is brought onto the
// screens.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "platform/ui/WindowPlacement.h"
#include "platform/ui/qt/DialogWindow.h"

namespace {

RECT ToRect(const QRect& rect) {
    return RECT{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect ToQRect(const RECT& rc) {
    return QRect(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

}  // namespace

BOOL GetWindowPlace(const CWnd& window, WindowPlace& place) {
    const QWidget* pWindow = window.GetWidget();
    if (pWindow == nullptr) {
        return FALSE;
    }
    QRect normal = pWindow->geometry();
    if (pWindow->isMaximized() || pWindow->isFullScreen()) {
        if (const QRect kept = pWindow->normalGeometry(); kept.isValid()) {
            normal = kept;
        }
    }
    place.rcNormal = ToRect(normal);
    place.bMaximized = pWindow->isMaximized();
    return TRUE;
}

BOOL SetWindowPlace(CWnd& window, const WindowPlace& place) {
    QWidget* pWindow = window.GetWidget();
    if (pWindow == nullptr) {
        return FALSE;
    }
    const QRect wanted = ToQRect(place.rcNormal);
    if (QGuiApplication::platformName() == QLatin1String("wayland")) {
        // The compositor places windows; a place asked for is ignored there.
        pWindow->resize(wanted.size());
    } else {
        // Before the window first shows its frame is not known yet: the margins are then 0.
        const QRect frame = pWindow->frameGeometry();
        const QRect inside = pWindow->geometry();
        const QMargins margins(inside.left() - frame.left(), inside.top() - frame.top(),
                               frame.right() - inside.right(), frame.bottom() - inside.bottom());
        const std::vector<RECT> areas = GetScreenWorkAreas();
        const RECT placed = BringOntoScreens(ToRect(wanted.marginsAdded(margins)), areas);
        pWindow->setGeometry(ToQRect(placed).marginsRemoved(margins));
        if (auto* pDialog = qobject_cast<uiqt::DialogWindow*>(pWindow)) {
            pDialog->KeepPlace();
        }
    }
    if (place.bMaximized) {
        pWindow->setWindowState(pWindow->windowState() | Qt::WindowMaximized);
    }
    return TRUE;
}

std::vector<RECT> GetScreenWorkAreas() {
    std::vector<RECT> areas;
    const QScreen* pPrimary = QGuiApplication::primaryScreen();
    if (pPrimary != nullptr) {
        areas.push_back(ToRect(pPrimary->availableGeometry()));
    }
    for (const QScreen* pScreen : QGuiApplication::screens()) {
        if (pScreen != pPrimary) {
            areas.push_back(ToRect(pScreen->availableGeometry()));
        }
    }
    return areas;
}
