// Report lists (WC_LISTVIEW in owner-data mode) and their headers over Win32.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {
namespace {

HWND L(Window hList) {
    return H(hList);
}

// Room for a heading's text and the header's margins on both sides.
constexpr int kHeadingMargin = 16;

}  // namespace

Window CreateListWindow(Window hParent, uint32_t style, const Rect& rect, int nID) {
    HWND hList = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        (style | WS_CHILD | LVS_OWNERDATA) & ~static_cast<DWORD>(WS_BORDER), rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, H(hParent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), GetModuleHandleW(nullptr), nullptr);
    if (hList == nullptr) {
        return nullptr;
    }
    if (HWND hParentWnd = H(hParent)) {
        SendMessageW(hList, WM_SETFONT, SendMessageW(hParentWnd, WM_GETFONT, 0, 0), FALSE);
        Subclass(hParentWnd);
    }
    Subclass(hList);
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    return hList;
}

int InsertColumn(Window hList, int nCol, const char* pszHeading, int nFormat, int nWidth) {
    std::wstring heading = Widen(pszHeading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = nFormat;
    column.pszText = heading.data();
    if (nWidth < 0) {
        nWidth = static_cast<int>(SendMessageW(L(hList), LVM_GETSTRINGWIDTHW, 0,
                                               reinterpret_cast<LPARAM>(heading.c_str()))) +
                 kHeadingMargin;
    }
    column.cx = nWidth;
    return static_cast<int>(
        SendMessageW(L(hList), LVM_INSERTCOLUMNW, nCol, reinterpret_cast<LPARAM>(&column)));
}

void SetItemCount(Window hList, int nCount, uint32_t nFlags) {
    SendMessageW(L(hList), LVM_SETITEMCOUNT, nCount, nFlags);
}

int ItemCount(Window hList) {
    return static_cast<int>(SendMessageW(L(hList), LVM_GETITEMCOUNT, 0, 0));
}

bool EnsureVisible(Window hList, int nItem, bool bPartialOK) {
    return SendMessageW(L(hList), LVM_ENSUREVISIBLE, nItem, bPartialOK) != 0;
}

bool RedrawItems(Window hList, int nFirst, int nLast) {
    // The list invalidates a range row by row, which for millions of rows takes seconds;
    // only the rows in view are painted, and the others ask for their texts anew when they
    // come into view.
    const int nTop = static_cast<int>(SendMessageW(L(hList), LVM_GETTOPINDEX, 0, 0));
    const int nInView = static_cast<int>(SendMessageW(L(hList), LVM_GETCOUNTPERPAGE, 0, 0));
    const int nBottom = nTop + nInView;  // the row cut off at the foot too
    const int nFrom = std::max(nFirst, nTop);
    const int nTo = std::min(nLast, nBottom);
    if (nFrom > nTo) {
        return true;
    }
    return SendMessageW(L(hList), LVM_REDRAWITEMS, nFrom, nTo) != 0;
}

int NextItem(Window hList, int nItem, uint32_t nFlags) {
    return static_cast<int>(SendMessageW(L(hList), LVM_GETNEXTITEM, nItem, nFlags));
}

uint32_t SelectedCount(Window hList) {
    return static_cast<uint32_t>(SendMessageW(L(hList), LVM_GETSELECTEDCOUNT, 0, 0));
}

bool SetItemState(Window hList, int nItem, uint32_t nState, uint32_t nMask) {
    LVITEMW item{};
    item.state = nState;
    item.stateMask = nMask;
    if (nItem >= 0) {
        return SendMessageW(L(hList), LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                            reinterpret_cast<LPARAM>(&item)) != 0;
    }
    // Every row: the list may change them one by one, each repainted on its own (wine
    // does), minutes for millions of rows; the list is repainted once afterwards instead.
    SendMessageW(L(hList), WM_SETREDRAW, FALSE, 0);
    const bool bDone = SendMessageW(L(hList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(&item)) != 0;
    SendMessageW(L(hList), WM_SETREDRAW, TRUE, 0);
    InvalidateRect(L(hList), nullptr, FALSE);
    return bDone;
}

uint32_t SetExtendedStyle(Window hList, uint32_t nStyle) {
    const auto nOld = static_cast<uint32_t>(SendMessageW(
        L(hList), LVM_SETEXTENDEDLISTVIEWSTYLE, ~static_cast<WPARAM>(LVS_EX_DOUBLEBUFFER),
        nStyle & ~static_cast<uint32_t>(LVS_EX_DOUBLEBUFFER)));
    return nOld & ~static_cast<uint32_t>(LVS_EX_DOUBLEBUFFER);
}

uint32_t ExtendedStyle(Window hList) {
    return static_cast<uint32_t>(SendMessageW(L(hList), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) &
           ~static_cast<uint32_t>(LVS_EX_DOUBLEBUFFER);
}

Window HeaderOf(Window hList) {
    return reinterpret_cast<HWND>(SendMessageW(L(hList), LVM_GETHEADER, 0, 0));
}

void EnableHeaderClicks(Window hList, bool bEnable) {
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(L(hList), LVM_GETHEADER, 0, 0));
    if (hHeader == nullptr) {
        return;
    }
    const LONG style = GetWindowLongW(hHeader, GWL_STYLE);
    SetWindowLongW(hHeader, GWL_STYLE, bEnable ? (style | HDS_BUTTONS) : (style & ~HDS_BUTTONS));
    // A disabled header takes no clicks at all, whatever its style.
    EnableWindow(hHeader, bEnable);
}

void PlaceFooter(HWND hList) {
    WindowState* pState = StateOf(hList);
    if (pState == nullptr || pState->hFooter == nullptr) {
        return;
    }
    RECT client;
    GetClientRect(hList, &client);
    HDC hDC = GetDC(pState->hFooter);
    HGDIOBJ hOld =
        SelectObject(hDC, reinterpret_cast<HFONT>(SendMessageW(hList, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    SelectObject(hDC, hOld);
    ReleaseDC(pState->hFooter, hDC);
    const int nHeight = metrics.tmHeight + 4;
    MoveWindow(pState->hFooter, client.left, client.bottom - nHeight, client.right - client.left,
               nHeight, TRUE);
}

void SetFooter(Window hList, const char* pszUtf8) {
    WindowState* pState = Subclass(L(hList));
    if (pState == nullptr) {
        return;
    }
    if (pszUtf8 == nullptr || *pszUtf8 == '\0') {
        if (pState->hFooter != nullptr) {
            DestroyWindow(pState->hFooter);
            pState->hFooter = nullptr;
        }
        return;
    }
    if (pState->hFooter == nullptr) {
        pState->hFooter =
            CreateWindowExW(0, WC_STATICW, L"", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 0, 0,
                            0, 0, L(hList), nullptr, GetModuleHandleW(nullptr), nullptr);
        SendMessageW(pState->hFooter, WM_SETFONT, SendMessageW(L(hList), WM_GETFONT, 0, 0), FALSE);
    }
    SetWindowTextW(pState->hFooter, Widen(pszUtf8).c_str());
    PlaceFooter(L(hList));
}

int HeaderCount(Window hHeader) {
    return static_cast<int>(SendMessageW(H(hHeader), HDM_GETITEMCOUNT, 0, 0));
}

bool HeaderItem(Window hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText) {
    wchar_t szText[512];
    szText[0] = L'\0';
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_FORMAT | (pText != nullptr ? HDI_TEXT : 0);
    item.pszText = szText;
    item.cchTextMax = static_cast<int>(std::size(szText));
    if (!SendMessageW(H(hHeader), HDM_GETITEMW, nPos, reinterpret_cast<LPARAM>(&item))) {
        return false;
    }
    if (pWidth != nullptr) {
        *pWidth = item.cxy;
    }
    if (pFormat != nullptr) {
        *pFormat = item.fmt;
    }
    if (pText != nullptr) {
        *pText = Narrow(szText);
    }
    return true;
}

bool SetHeaderItem(Window hHeader, int nPos, const int* pWidth, const int* pFormat,
                   const char* pszText) {
    std::wstring text;
    HDITEMW item{};
    if (pWidth != nullptr) {
        item.mask |= HDI_WIDTH;
        item.cxy = std::max(0, *pWidth);
    }
    if (pFormat != nullptr) {
        item.mask |= HDI_FORMAT;
        item.fmt = *pFormat;
    }
    if (pszText != nullptr) {
        text = Widen(pszText);
        item.mask |= HDI_TEXT;
        item.pszText = text.data();
    }
    const bool bDone =
        SendMessageW(H(hHeader), HDM_SETITEMW, nPos, reinterpret_cast<LPARAM>(&item)) != 0;
    InvalidateRect(H(hHeader), nullptr, TRUE);
    if (pWidth != nullptr) {
        // The rows' columns follow the header's.
        InvalidateRect(GetParent(H(hHeader)), nullptr, TRUE);
    }
    return bDone;
}

}  // namespace native
