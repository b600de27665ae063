// What a window of the program offers beyond the class library's dialog: it grows with
// its controls anchored to its edges, takes a file dropped from a file manager, gives a
// control a context menu whose items have shortcuts, and puts text on the clipboard.
// Over Qt on Linux (qt/WindowAdditions.cpp), over the system's own means on Windows
// (win32/ShellWin.cpp); nothing here changes a window that does not ask for it.
#pragma once

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/ui/RowSource.h"
#include "platform/ui/String.h"
#include "platform/ui/Wnd.h"

// The edges of its dialog whose distance a control keeps as the dialog is resized. A
// control anchored left and right (or top and bottom) stretches with the dialog.
enum : UINT {
    ANCHOR_LEFT = 0x1,
    ANCHOR_TOP = 0x2,
    ANCHOR_RIGHT = 0x4,
    ANCHOR_BOTTOM = 0x8,
};

struct ControlAnchor {
    int nID;  // the control's identifier in the dialog
    UINT nEdges;
};

// Makes the dialog resizable and maximisable, never smaller than its size now; the named
// controls follow their anchors from their places now. Call once its window exists
// (OnInitDialog); the first size and layout stay as they are.
BOOL EnableDialogResizing(CWnd& dialog, std::span<const ControlAnchor> anchors);

// A file dropped on the window (its first local file when several come) goes to onDrop
// as a path in the locale's bytes; other drops are refused.
BOOL AcceptFileDrops(CWnd& window, std::function<void(const CString& strPath)> onDrop);

struct ContextMenuItem {
    UINT nID;                      // the command; 0: a separator, or with a text a heading
    CString strText;               // with "&" before its access key
    const char* pszShortcut = "";  // "Ctrl+C" and the like; empty for none
};

// Gives the control a context menu (right click, the Menu key, Shift+F10) holding these
// items, in this order. A chosen item, or its shortcut pressed while the control's
// window is active, sends WM_COMMAND with its nID to the control's parent.
BOOL SetContextMenu(CWnd& control, const std::vector<ContextMenuItem>& items);
// Asked as the control's context menu opens, item by item: whether its command can act now.
// An item that cannot is shown greyed. Without it every item is enabled.
BOOL SetContextMenuCheck(CWnd& control, std::function<bool(UINT nID)> canRun);

// Asks for a line of text in a small modal box owned by owner: strTitle, a prompt above the
// text, strText to start from (the answer, on OK). With choices, a list to pick one of them
// from below it (nChoice: the one picked, in and out). TRUE on OK, FALSE when cancelled.
BOOL AskForText(CWnd& owner, const CString& strTitle, const CString& strPrompt, CString& strText,
                const std::vector<CString>& choices, int& nChoice);

// A line of text under the list's rows, inside its frame, as a status line; an empty text
// takes the line away and gives its room back to the rows.
BOOL SetListFooter(CWnd& list, const CString& strText);

// What a shade of the list's rows means, for the legend of the line under the rows.
struct ShadeLegendItem {
    RowShade shade;
    CString strText;
};
// The line under the rows shows, after its text, a swatch of each shade's colour with its
// words; no items, no legend.
BOOL SetListFooterLegend(CWnd& list, const std::vector<ShadeLegendItem>& items);
// A hint shown in the middle of the list while it has no rows; empty for none.
BOOL SetListEmptyHint(CWnd& list, const CString& strText);

// Replaces the clipboard's text with `text` (the locale's bytes).
BOOL SetClipboardText(std::string_view text);
