// Where a program's top-level window stands, to put it back there in the next run: its
// rectangle as it is when neither maximised nor minimised, in the desktop's pixels, and
// whether it is maximised. On Linux the rectangle is the window's inside, as Qt places
// windows (on Wayland the compositor places them, and only the size is put back); on
// Windows it is the frame, as the system's window placement keeps it.
#pragma once

#include <span>
#include <vector>

#include "platform/ui/UiTypes.h"
#include "platform/ui/Wnd.h"

struct WindowPlace {
    RECT rcNormal{0, 0, 0, 0};
    bool bMaximized = false;
};

// The window's place now; FALSE when it has no window.
BOOL GetWindowPlace(const CWnd& window, WindowPlace& place);

// Puts a window that is not shown yet at its place, brought onto the screens
// (BringOntoScreens), and keeps it there when it shows instead of centring it; maximised
// when the place says so, with the place as its normal frame. FALSE when it has no window.
BOOL SetWindowPlace(CWnd& window, const WindowPlace& place);

// The room the screens give windows (without task bars and panels), the primary first;
// empty when the system tells none.
std::vector<RECT> GetScreenWorkAreas();

// A frame that the user can reach again: one left where it is when its title bar stands on a
// screen, enough of it to be grabbed; else moved (and made smaller where it must be) into
// the screen it overlaps most, the first when it overlaps none. No screens: left as it is.
RECT BringOntoScreens(const RECT& rcFrame, std::span<const RECT> workAreas);
