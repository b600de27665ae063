// Device contexts over a DrawSurface, and the drawing objects they select.
#include "platform/ui/Dc.h"

#include <cstring>
#include <string>

namespace {

// Stands for the pen a device context has before any is selected.
CPen g_stockBlackPen(PS_SOLID, 1, RGB(0, 0, 0));

}  // namespace

// Only the flag is cleared: colour, width or rectangle stay readable. The object can then be
// created anew, which the Create methods refuse while it is set.
BOOL CGdiObject::DeleteObject() {
    const BOOL bWasCreated = m_bCreated;
    m_bCreated = FALSE;
    return bWasCreated;
}

BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
    if (m_bCreated || nPenStyle != PS_SOLID) {
        return FALSE;
    }
    m_crColor = crColor;
    // A width of 0 or less becomes 1, so a line always has some thickness.
    m_nWidth = nWidth < 1 ? 1 : nWidth;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF crColor) {
    if (m_bCreated) {
        return FALSE;
    }
    m_crColor = crColor;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect) {
    if (m_bCreated || lpRect == nullptr) {
        return FALSE;
    }
    m_rect = *lpRect;
    m_bCreated = TRUE;
    return TRUE;
}

BOOL CDC::Attach(HDC hDC) {
    // A second handle is refused until Detach, so the one already held is not lost.
    if (hDC == nullptr || m_hDC != nullptr) {
        return FALSE;
    }
    m_hDC = hDC;
    return TRUE;
}

HDC CDC::Detach() {
    HDC hDC = m_hDC;
    m_hDC = nullptr;
    return hDC;
}

int CDC::SaveDC() {
    // 0 can mean failure because saved levels are numbered from 1, and Restore refuses 0.
    return m_hDC == nullptr ? 0 : Surface()->Save();
}

BOOL CDC::RestoreDC(int nSavedDC) {
    return m_hDC != nullptr && Surface()->Restore(nSavedDC);
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (m_hDC == nullptr || pPen == nullptr || !pPen->IsCreated()) {
        return nullptr;
    }
    // The surface gets the colour and width by value, plus the pen's address as owner. A null
    // owner stands for the stock pen in both directions. Since the address is handed back by the
    // next selection, a pen must outlive its time as the selected one if that result is to be
    // used.
    const DrawSurface::Pen previous = Surface()->SelectPen(DrawSurface::Pen{
        pPen->GetColor(), pPen->GetWidth(), pPen == &g_stockBlackPen ? nullptr : pPen});
    if (previous.pOwner == nullptr) {
        return &g_stockBlackPen;
    }
    return static_cast<CPen*>(const_cast<void*>(previous.pOwner));
}

int CDC::SelectObject(CRgn* pRgn) {
    if (m_hDC == nullptr || pRgn == nullptr || !pRgn->IsCreated()) {
        return RGN_ERROR;
    }
    const RECT& rect = pRgn->GetRect();
    // The surface copies the rectangle, so the region may be deleted or go away right after. An
    // empty one is set as the clip too, and only the result tells: left 10 and right 10 give
    // NULLREGION.
    Surface()->SetClip(&rect);
    return rect.left < rect.right && rect.top < rect.bottom ? SIMPLEREGION : NULLREGION;
}

POINT CDC::MoveTo(int x, int y) {
    if (m_hDC == nullptr) {
        return POINT{0, 0};
    }
    return Surface()->MoveTo(POINT{x, y});
}

BOOL CDC::LineTo(int x, int y) {
    if (m_hDC == nullptr) {
        return FALSE;
    }
    Surface()->LineTo(POINT{x, y});
    return TRUE;
}

void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush) {
    if (m_hDC == nullptr || lpRect == nullptr || pBrush == nullptr || !pBrush->IsCreated()) {
        return;
    }
    Surface()->FillRect(*lpRect, pBrush->GetColor());
}

int CDC::DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    if (m_hDC == nullptr || lpszString == nullptr || lpRect == nullptr) {
        return 0;
    }
    // Any negative count, not just -1, measures up to the terminating zero. Other counts are taken
    // as given, so that many bytes must be readable.
    const size_t nLength = nCount < 0 ? std::strlen(lpszString) : static_cast<size_t>(nCount);
    Surface()->DrawText(std::string(lpszString, nLength), *lpRect, nFormat);
    // The result is the height of the rectangle, not of the text: top 10 and bottom 30 give 20.
    return lpRect->bottom - lpRect->top;
}

SIZE CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    if (m_hDC == nullptr || lpszString == nullptr) {
        return SIZE{0, 0};
    }
    const size_t nLength = nCount < 0 ? std::strlen(lpszString) : static_cast<size_t>(nCount);
    return Surface()->TextExtent(std::string(lpszString, nLength));
}
