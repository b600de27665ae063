/*
 * Reads and changes the items of a list's header through the headerwindow functions, and passes
 * the header's owner-draw message to a virtual method. The window holds the items, not the object,
 * and the mask bits of the HDITEM record choose which fields take part in a call.
 */
#include "platform/ui/HeaderCtrl.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ui/ListWindow.h"

void CHeaderCtrl::DrawItem(LPDRAWITEMSTRUCT) {}

BOOL CHeaderCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_DRAWITEM) {
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        *pResult = TRUE;
        return TRUE;
    }
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

int CHeaderCtrl::GetItemCount() const {
    return m_hWnd != nullptr ? headerwindow::Count(m_hWnd) : -1;
}

BOOL CHeaderCtrl::GetItem(int nPos, HDITEM* pItem) const {
    if (m_hWnd == nullptr || pItem == nullptr) {
        return FALSE;
    }
    int nWidth = 0;
    int nFormat = 0;
    std::string text;
    // Text is asked for only when the buffer has room for at least the terminating zero, so
    // cchTextMax - 1 below cannot go negative. With cchTextMax 4, "Width" comes back as "Wid" and
    // a zero.
    const bool bText =
        (pItem->mask & HDI_TEXT) && pItem->pszText != nullptr && pItem->cchTextMax > 0;
    if (!headerwindow::Item(m_hWnd, nPos, &nWidth, &nFormat, bText ? &text : nullptr)) {
        return FALSE;
    }
    if (pItem->mask & HDI_WIDTH) {
        pItem->cxy = nWidth;
    }
    if (pItem->mask & HDI_FORMAT) {
        pItem->fmt = nFormat;
    }
    if (bText) {
        const size_t nCopy = std::min(text.size(), static_cast<size_t>(pItem->cchTextMax - 1));
        std::memcpy(pItem->pszText, text.data(), nCopy);
        pItem->pszText[nCopy] = '\0';
    }
    return TRUE;
}

BOOL CHeaderCtrl::SetItem(int nPos, HDITEM* pItem) {
    if (m_hWnd == nullptr || pItem == nullptr) {
        return FALSE;
    }
    // A negative width is passed on as 0. Fields that the mask leaves out go to the window as
    // nullptr, whatever the record holds in them.
    const int nWidth = std::max(0, pItem->cxy);
    const int nFormat = pItem->fmt;
    const char* pszText = (pItem->mask & HDI_TEXT) ? pItem->pszText : nullptr;
    return headerwindow::SetItem(m_hWnd, nPos, (pItem->mask & HDI_WIDTH) ? &nWidth : nullptr,
                                 (pItem->mask & HDI_FORMAT) ? &nFormat : nullptr, pszText)
               ? TRUE
               : FALSE;
}
