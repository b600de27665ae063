// Report lists (WC_LISTVIEW in owner-data mode) and their headers over Win32. The system
// asks a list's parent for the texts it paints; the parent's procedure answers from the
// list's row source, converting each text once, straight into the system's buffer.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string_view>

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

// The bytes of utf8's first whole characters that take at most nUnits UTF-16 units. A byte
// that starts no well-formed character counts as a unit of its own, as the system turns it
// into U+FFFD, so that a text that is not UTF-8 is never counted short.
size_t BytesThatFit(std::string_view utf8, int nUnits) {
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t nLength = 1;
        int nTaken = 1;
        // The second byte's range narrows where a shorter form, a surrogate or a code point
        // past U+10FFFF would start.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            nLength = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            nLength = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            nLength = 4;
            nTaken = 2;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool bWhole = i + nLength <= utf8.size();
        for (size_t k = 1; bWhole && k < nLength; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            bWhole = k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        }
        if (!bWhole) {
            nLength = 1;
            nTaken = 1;
        }
        if (nTaken > nUnits) {
            break;
        }
        nUnits -= nTaken;
        i += nLength;
    }
    return i;
}

}  // namespace

WindowState* AdoptList(HWND hList, DWORD dwStyleAsked) {
    WindowState* pState = Subclass(hList);
    if (pState == nullptr) {
        return nullptr;
    }
    pState->bList = true;
    pState->bOwnerDataAsked = (dwStyleAsked & LVS_OWNERDATA) != 0;
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_DOUBLEBUFFER, LVS_EX_DOUBLEBUFFER);
    return pState;
}

void AnswerRowRequest(const WindowState& list, NMHDR* pRequest) {
    RowSource* pSource = list.pSource;
    if (pRequest->code == LVN_ODCACHEHINT) {
        const auto* pHint = reinterpret_cast<const NMLVCACHEHINT*>(pRequest);
        const int nFirst = std::max(pHint->iFrom, 0);
        const int nLast = pSource != nullptr ? std::min(pHint->iTo, pSource->RowCount() - 1) : -1;
        if (nFirst <= nLast) {
            pSource->PrepareRows(nFirst, nLast);
        }
        return;
    }
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pRequest)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    // A count the list has not been told yet may ask past the source's rows.
    std::string_view text;
    if (pSource != nullptr && item.iItem >= 0 && item.iItem < pSource->RowCount() &&
        item.iSubItem >= 0) {
        text = pSource->CellText(item.iItem, item.iSubItem);
    }
    const int nRoom = item.cchTextMax - 1;
    // Never more units than bytes: a text of no more bytes than the room fits whole.
    const size_t nBytes =
        text.size() <= static_cast<size_t>(nRoom) ? text.size() : BytesThatFit(text, nRoom);
    const int nUnits = nBytes == 0
                           ? 0
                           : MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(nBytes),
                                                 item.pszText, nRoom);
    item.pszText[nUnits] = L'\0';
}

void SetListSource(Window hList, RowSource* pSource) {
    if (WindowState* pState = StateOf(L(hList)); pState != nullptr && pState->bList) {
        pState->pSource = pSource;
    }
}

RowSource* ListSource(Window hList) {
    const WindowState* pState = StateOf(L(hList));
    return pState != nullptr && pState->bList ? pState->pSource : nullptr;
}

Window CreateListWindow(Window hParent, uint32_t style, const Rect& rect, int nID) {
    HWND hList = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        (style | WS_CHILD | LVS_OWNERDATA) & ~static_cast<DWORD>(WS_BORDER), rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, H(hParent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), GetModuleHandleW(nullptr), nullptr);
    if (hList == nullptr) {
        return nullptr;
    }
    // The parent is where the system asks for the texts.
    if (HWND hParentWnd = H(hParent)) {
        SendMessageW(hList, WM_SETFONT, SendMessageW(hParentWnd, WM_GETFONT, 0, 0), FALSE);
        Subclass(hParentWnd);
    }
    AdoptList(hList, style);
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
