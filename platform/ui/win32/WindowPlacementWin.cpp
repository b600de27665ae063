// Window places over the system's window placement (NativeSettings.cpp).
#include "platform/ui/WindowPlacement.h"
#include "platform/ui/win32/NativeSettings.h"

// Carries a window's place between the class library's records and the native calls, in both
// directions. Reading fills the caller's record only on success; setting first fits the rectangle
// to the current work areas. Both refuse a window that has no handle yet.
BOOL GetWindowPlace(const CWnd& window, WindowPlace& place) {
    native::Rect rc{};
    bool bMaximized = false;
    if (window.m_hWnd == nullptr || !native::GetWindowPlace(window.m_hWnd, rc, bMaximized)) {
        return FALSE;
    }
    place.rcNormal = RECT{rc.left, rc.top, rc.right, rc.bottom};
    place.bMaximized = bMaximized;
    return TRUE;
}

BOOL SetWindowPlace(CWnd& window, const WindowPlace& place) {
    if (window.m_hWnd == nullptr) {
        return FALSE;
    }
    const std::vector<RECT> areas = GetScreenWorkAreas();
    // The screens may have changed since the place was taken. Only the normal rectangle is fitted;
    // the maximised flag passes unchanged.
    const RECT rc = BringOntoScreens(place.rcNormal, areas);
    return native::SetWindowPlace(window.m_hWnd, native::Rect{rc.left, rc.top, rc.right, rc.bottom},
                                  place.bMaximized)
               ? TRUE
               : FALSE;
}

std::vector<RECT> GetScreenWorkAreas() {
    std::vector<RECT> areas;
    for (const native::Rect& area : native::ScreenWorkAreas()) {
        areas.push_back(RECT{area.left, area.top, area.right, area.bottom});
    }
    return areas;
}
