// Drawing with GDI, the system's colours and metrics, and icons.

#include <windows.h>

#include <cstring>

#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"

namespace native {
namespace {

// Draws through GDI for the class library and loads and measures icons. A device context comes
// either from WindowDc, given back with ReleaseWindowDc, or from a Paint that BeginPaint allocates
// and EndPaint frees. Line, FillRect and DrawTextIn leave none of their pens, brushes or colours
// behind in the context, while ClipTo's region stays until the next ClipTo. Functions that share a
// name with the system's reach it through a leading ::, without which the name would find the one
// in this namespace.
HDC D(Dc hDC) {
    return static_cast<HDC>(hDC);
}

}  // namespace

struct Paint {
    PAINTSTRUCT ps;
    HDC hDC;
};

uint32_t SysColor(int nIndex) {
    return GetSysColor(nIndex);
}

int SystemMetric(int nIndex) {
    return GetSystemMetrics(nIndex);
}

Dc WindowDc(Window hWnd) {
    HDC hDC = GetDC(H(hWnd));
    // With no window, or one that answers WM_GETFONT with null, the context keeps its default
    // font.
    if (hDC != nullptr && hWnd != nullptr) {
        if (auto hFont = reinterpret_cast<HFONT>(SendMessageW(H(hWnd), WM_GETFONT, 0, 0))) {
            SelectObject(hDC, hFont);
        }
    }
    return hDC;
}

void ReleaseWindowDc(Window hWnd, Dc hDC) {
    ReleaseDC(H(hWnd), D(hDC));
}

// The caller owns the result and must hand it to EndPaint even when its hDC is null, since only
// EndPaint deletes it.
Paint* BeginPaint(Window hWnd) {
    auto* pPaint = new Paint{};
    pPaint->hDC = ::BeginPaint(H(hWnd), &pPaint->ps);
    return pPaint;
}

Dc PaintDc(Paint* pPaint) {
    return pPaint != nullptr ? pPaint->hDC : nullptr;
}

void EndPaint(Window hWnd, Paint* pPaint) {
    if (pPaint != nullptr) {
        ::EndPaint(H(hWnd), &pPaint->ps);
        delete pPaint;
    }
}

void ClipTo(Dc hDC, const Rect* pRect) {
    if (pRect == nullptr) {
        SelectClipRgn(D(hDC), nullptr);
        return;
    }
    // A clipping region is in device units; the header's items come in logical ones, the
    // same here since nothing changes the mapping.
    HRGN hRegion = CreateRectRgn(pRect->left, pRect->top, pRect->right, pRect->bottom);
    // The context takes a copy of the region, so ours can be deleted at once.
    SelectClipRgn(D(hDC), hRegion);
    DeleteObject(hRegion);
}

void Line(Dc hDC, int x0, int y0, int x1, int y1, uint32_t crColor, int nWidth) {
    HPEN hPen = CreatePen(PS_SOLID, nWidth, crColor);
    HGDIOBJ hOld = SelectObject(D(hDC), hPen);
    MoveToEx(D(hDC), x0, y0, nullptr);
    LineTo(D(hDC), x1, y1);
    // The old pen goes back first: a pen still selected into a context must not be deleted.
    SelectObject(D(hDC), hOld);
    DeleteObject(hPen);
}

void FillRect(Dc hDC, const Rect& rect, uint32_t crColor) {
    const RECT r{rect.left, rect.top, rect.right, rect.bottom};
    HBRUSH hBrush = CreateSolidBrush(crColor);
    ::FillRect(D(hDC), &r, hBrush);
    DeleteObject(hBrush);
}

void DrawTextIn(Dc hDC, const std::string& text, const Rect& rect, uint32_t nFormat,
                uint32_t crColor) {
    std::wstring wide = Widen(text);
    RECT r{rect.left, rect.top, rect.right, rect.bottom};
    const int nMode = SetBkMode(D(hDC), TRANSPARENT);
    const COLORREF crOld = SetTextColor(D(hDC), crColor);
    DrawTextW(D(hDC), wide.data(), static_cast<int>(wide.size()), &r, nFormat);
    SetTextColor(D(hDC), crOld);
    SetBkMode(D(hDC), nMode);
}

void TextExtent(Dc hDC, const std::string& text, int* pcx, int* pcy) {
    const std::wstring wide = Widen(text);
    SIZE size{0, 0};
    // An empty text is 0 wide but still one line high, so that a layout built on it keeps its row.
    if (wide.empty()) {
        TEXTMETRICW metrics{};
        GetTextMetricsW(D(hDC), &metrics);
        size.cy = metrics.tmHeight;
    } else {
        GetTextExtentPoint32W(D(hDC), wide.c_str(), static_cast<int>(wide.size()), &size);
    }
    *pcx = size.cx;
    *pcy = size.cy;
}

Icon LoadIconResource(uint16_t nID) {
    // LR_SHARED leaves the icon to the system: it must not be destroyed by whoever asked for it.
    return LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(nID), IMAGE_ICON, 0, 0,
                      LR_DEFAULTSIZE | LR_SHARED);
}

// An .ico file's image nearest to nWanted pixels, made an icon of.
Icon IconFromIco(const uint8_t* pData, size_t nSize, int nWanted) {
    if (pData == nullptr || nSize < 6) {
        return nullptr;
    }
    auto read16 = [&](size_t at) {
        return static_cast<unsigned>(pData[at] | (pData[at + 1] << 8));
    };
    auto read32 = [&](size_t at) {
        return static_cast<uint32_t>(read16(at) | (read16(at + 2) << 16));
    };
    const unsigned nCount = read16(4);
    // The directory must fit before its entries are read: two images need 6 + 16 * 2 = 38 bytes.
    if (read16(0) != 0 || read16(2) != 1 || nSize < 6 + 16 * static_cast<size_t>(nCount)) {
        return nullptr;
    }
    int nBest = -1;
    int nBestDistance = 1 << 30;
    for (unsigned i = 0; i < nCount; ++i) {
        const size_t at = 6 + 16 * i;
        const int nPixels = pData[at] == 0 ? 256 : pData[at];
        // Too small an image costs double, as enlarging blurs. For 32 wanted, 48 pixels cost 16,
        // 24 also cost 16 and 16 cost 32; on a tie the earlier entry stays.
        const int nDistance = nPixels >= nWanted ? nPixels - nWanted : 2 * (nWanted - nPixels);
        if (nDistance < nBestDistance) {
            nBestDistance = nDistance;
            nBest = static_cast<int>(i);
        }
    }
    if (nBest < 0) {
        return nullptr;
    }
    const size_t at = 6 + 16 * static_cast<size_t>(nBest);
    const uint32_t nBytes = read32(at + 8);
    const uint32_t nOffset = read32(at + 12);
    // The offset is tested first, so that nSize - nOffset cannot wrap below zero.
    if (nOffset > nSize || nBytes > nSize - nOffset) {
        return nullptr;
    }
    return CreateIconFromResourceEx(const_cast<PBYTE>(pData + nOffset), nBytes, TRUE, 0x00030000,
                                    nWanted, nWanted, LR_DEFAULTCOLOR);
}

void IconSize(Icon hIcon, int* pcx, int* pcy) {
    *pcx = 0;
    *pcy = 0;
    ICONINFO info{};
    if (hIcon == nullptr || !GetIconInfo(static_cast<HICON>(hIcon), &info)) {
        return;
    }
    BITMAP bitmap{};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap)) {
        *pcx = bitmap.bmWidth;
        *pcy = bitmap.bmHeight;
    } else if (info.hbmMask != nullptr && GetObjectW(info.hbmMask, sizeof bitmap, &bitmap)) {
        *pcx = bitmap.bmWidth;
        *pcy = bitmap.bmHeight / 2;
    }
    // GetIconInfo makes new bitmaps for each call, which are the caller's to delete. An icon
    // without a colour bitmap has both its masks stacked in one, hence the halved height above: 32
    // by 64 means 32 by 32.
    if (info.hbmColor != nullptr) {
        DeleteObject(info.hbmColor);
    }
    if (info.hbmMask != nullptr) {
        DeleteObject(info.hbmMask);
    }
}

bool DrawIcon(Dc hDC, int x, int y, Icon hIcon) {
    return ::DrawIcon(D(hDC), x, y, static_cast<HICON>(hIcon)) != FALSE;
}

}  // namespace native
