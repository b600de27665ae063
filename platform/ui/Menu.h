// CMenu: a menu as a list of items (command texts and separators) that a
// window shows as a popup. The menu's storage belongs to the object that made
// it (CreatePopupMenu) or to the window whose system menu it is.
#pragma once

#include "platform/ui/Messages.h"
#include "platform/ui/String.h"
#include "platform/ui/UiTypes.h"

inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

class CMenu {
public:
    CMenu() = default;
    // Destroys a menu this object made; a borrowed one (Attach) is only let go.
    ~CMenu();
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;

    BOOL CreatePopupMenu();
    BOOL DestroyMenu();
    BOOL Attach(HMENU hMenu);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }

    BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCSTR lpszNewItem = nullptr);
    int GetMenuItemCount() const;
    // The command of the item at nPos; 0 for a separator, -1 (as UINT) past the end.
    UINT GetMenuItemID(int nPos) const;
    // The item's text (by command or by position, per nFlags); its length, or 0.
    int GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const;
    // The item's MF_ flags, or -1 (as UINT) when there is no such item.
    UINT GetMenuState(UINT nID, UINT nFlags) const;

private:
    BOOL m_bOwned = FALSE;
};

HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU hMenu);
BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
