/*
 * Keeps each menu as a vector of items in a heap object behind its HMENU, which the free functions
 * make, fill and delete. CMenu wraps such a handle and remembers in m_bOwned whether its
 * destructor has to delete it. Text and state queries share FindItem, which takes a command or a
 * position depending on the flags.
 */
#include "platform/ui/Menu.h"

#include <string>
#include <vector>

struct HMENU__ {
    struct Item {
        UINT flags;
        UINT id;
        std::string text;
    };
    std::vector<Item> items;
};

namespace {

// The first item with the command wins. Separators are skipped there, since their stored id of 0
// would otherwise answer a search for command 0; by position they are found. The pointer leads
// into the vector, so an append may invalidate it.
const HMENU__::Item* FindItem(HMENU hMenu, UINT nID, UINT nFlags) {
    if (hMenu == nullptr) {
        return nullptr;
    }
    if ((nFlags & MF_BYPOSITION) != 0) {
        return nID < hMenu->items.size() ? &hMenu->items[nID] : nullptr;
    }
    for (const auto& item : hMenu->items) {
        if ((item.flags & MF_SEPARATOR) == 0 && item.id == nID) {
            return &item;
        }
    }
    return nullptr;
}

}  // namespace

HMENU CreatePopupMenu() {
    return new HMENU__;
}

BOOL DestroyMenu(HMENU hMenu) {
    if (hMenu == nullptr) {
        return FALSE;
    }
    delete hMenu;
    return TRUE;
}

BOOL AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem) {
    if (hMenu == nullptr) {
        return FALSE;
    }
    const bool separator = (uFlags & MF_SEPARATOR) != 0;
    hMenu->items.push_back({uFlags, separator ? 0 : static_cast<UINT>(uIDNewItem),
                            separator || lpNewItem == nullptr ? std::string() : lpNewItem});
    return TRUE;
}

CMenu::~CMenu() {
    if (m_bOwned) {
        DestroyMenu();
    }
}

BOOL CMenu::CreatePopupMenu() {
    if (m_hMenu != nullptr) {
        return FALSE;
    }
    m_hMenu = ::CreatePopupMenu();
    m_bOwned = TRUE;
    return TRUE;
}

BOOL CMenu::DestroyMenu() {
    const BOOL destroyed = ::DestroyMenu(m_hMenu);
    // Cleared together with the ownership flag, so the destructor does not delete the menu a
    // second time.
    m_hMenu = nullptr;
    m_bOwned = FALSE;
    return destroyed;
}

BOOL CMenu::Attach(HMENU hMenu) {
    if (m_hMenu != nullptr || hMenu == nullptr) {
        return FALSE;
    }
    m_hMenu = hMenu;
    m_bOwned = FALSE;
    return TRUE;
}

// Deletes nothing: whoever takes the handle of a menu made here must destroy it.
HMENU CMenu::Detach() {
    HMENU hMenu = m_hMenu;
    m_hMenu = nullptr;
    m_bOwned = FALSE;
    return hMenu;
}

BOOL CMenu::AppendMenu(UINT nFlags, UINT_PTR nIDNewItem, LPCSTR lpszNewItem) {
    return AppendMenuA(m_hMenu, nFlags, nIDNewItem, lpszNewItem);
}

int CMenu::GetMenuItemCount() const {
    return m_hMenu != nullptr ? static_cast<int>(m_hMenu->items.size()) : -1;
}

UINT CMenu::GetMenuItemID(int nPos) const {
    if (m_hMenu == nullptr || nPos < 0 || static_cast<size_t>(nPos) >= m_hMenu->items.size()) {
        return static_cast<UINT>(-1);
    }
    return m_hMenu->items[nPos].id;
}

int CMenu::GetMenuString(UINT nIDItem, CString& rString, UINT nFlags) const {
    const HMENU__::Item* item = FindItem(m_hMenu, nIDItem, nFlags);
    rString = item != nullptr ? item->text.c_str() : "";
    return rString.GetLength();
}

UINT CMenu::GetMenuState(UINT nID, UINT nFlags) const {
    const HMENU__::Item* item = FindItem(m_hMenu, nID, nFlags);
    // AppendMenuA stores the caller's flags whole, so the lookup flag is masked out here.
    return item != nullptr ? item->flags & ~MF_BYPOSITION : static_cast<UINT>(-1);
}
