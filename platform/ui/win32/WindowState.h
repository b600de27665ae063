// What the native side keeps per window it has subclassed: the procedure it replaced, the
// additions the window asked for and, for a list, its row source. Found by the window's
// handle in a table of the native side (not a window property, which wine keeps in its
// server); gone with the window.
// Included only by sources that include <windows.h>.
#pragma once

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/ui/win32/Native.h"

namespace native {

struct Shortcut {
    UINT vk = 0;
    bool bCtrl = false;
    bool bShift = false;
    bool bAlt = false;
};

struct WindowState {
    WNDPROC pfnOld = nullptr;
    bool bModal = false;
    bool bEnded = false;
    // Put where it stood before (SetWindowPlace): shown there, not centred; maximised.
    bool bPlaced = false;
    bool bShowMaximized = false;
    // The dots per inch the lengths below were taken at; a move to a monitor of another
    // scale (WM_DPICHANGED) scales them.
    UINT nDpi = USER_DEFAULT_SCREEN_DPI;
    // Resizing: the client size it may not go under and the controls' first places.
    bool bResizable = false;
    SIZE minTrack{0, 0};
    SIZE firstClient{0, 0};
    struct Placed {
        HWND hWnd;
        RECT first;
        unsigned nEdges;
    };
    std::vector<Placed> anchors;
    // A control's context menu, and on a top-level window the controls that have one.
    std::vector<MenuEntry> menu;
    std::function<bool(uint32_t nID)> canRun;  // whether an item's command can act now
    std::vector<Shortcut> shortcuts;
    std::vector<HWND> menuControls;
    // A list's line under its rows: a sibling below it in its parent, which the list gave
    // the line's height; its tooltip (the whole text, where the line cuts it), the legend
    // after its text, and the hint the list shows while it has no rows.
    HWND hFooter = nullptr;
    HWND hFooterTip = nullptr;
    int nFooterHeight = 0;
    std::string footerText;
    std::vector<std::pair<RowShade, std::string>> legend;
    std::string emptyHint;
    bool bEmptyMarkupAsked = false;  // the system draws the hint itself
    // A report list: the source its texts are asked of, and whether the program asked for
    // an owner-data list (the system's list always is one).
    bool bList = false;
    bool bOwnerDataAsked = false;
    RowSource* pSource = nullptr;
};

WindowState* StateOf(HWND hWnd);
// The dots per inch hWnd is drawn at (its monitor's, the program being per-monitor aware),
// and a length given at 96 (100 %) at that scale: every pixel length set in code goes
// through it, as the dialog manager scales only what the templates give in dialog units.
UINT DpiOf(HWND hWnd);
int Scaled(HWND hWnd, int nAt96);
// Puts the native side's procedure in front of the window's own, once.
WindowState* Subclass(HWND hWnd);
// Keys and shortcuts before the dialog manager; true when the message was used.
bool PreTranslate(MSG& msg);
// One message, as the loops run it.
void DispatchOne(MSG& msg);
// Keeps the line under the list right below it, as wide as it.
void PlaceFooter(HWND hList);
// The list's look asked of its parent: row colours (NM_CUSTOMDRAW), a row's tip
// (LVN_GETINFOTIPW), the empty list's hint (LVN_GETEMPTYMARKUP); the parent's answer.
LRESULT AnswerLookRequest(WindowState& list, NMHDR* pRequest);
// After the list painted itself: the empty list's hint, where the system drew none.
void PaintEmptyHint(HWND hList);
// Puts the native side in front of a list made as the program asked with style (though
// always owner-data), and gives its state.
WindowState* AdoptList(HWND hList, DWORD dwStyleAsked);
// A request of the list for its rows' texts (LVN_GETDISPINFOW) or a hint of the rows about
// to be asked for (LVN_ODCACHEHINT), answered from its source.
void AnswerRowRequest(const WindowState& list, NMHDR* pRequest);
// A dialog made to a layout, with its own dialog procedure (the class library's dialogs pass
// none).
HWND CreateDialogFrom(const DialogLayout& layout, HWND hOwner, DLGPROC pfnProc, LPARAM lParam);
// While work runs beside the window, the windows that take the mouse show it.
void SetBusy(bool bBusy);
// Work posted to a window (PostQueueOf) has come: kPostArrived runs it; at WM_NCDESTROY
// the queue lets go of what is left.
inline constexpr UINT kPostArrived = WM_APP + 0x5A;
void RunPosts(HWND hWnd);
void ForgetPosts(HWND hWnd);

}  // namespace native
