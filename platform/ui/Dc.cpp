#include "platform/ui/Dc.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>
#include <cstring>
#include <string>

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/PainterSurface.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// Stands for the pen a device context has before any is selected.
CPen g_stockBlackPen(PS_SOLID, 1, RGB(0, 0, 0));

COLORREF ToColorRef(const QColor& color) {
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}

}  // namespace

COLORREF GetSysColor(int nIndex) {
    const QPalette palette = QApplication::palette();
    switch (nIndex) {
        case COLOR_WINDOW:
            return ToColorRef(palette.color(QPalette::Base));
        case COLOR_WINDOWTEXT:
            return ToColorRef(palette.color(QPalette::Text));
        case COLOR_HIGHLIGHT:
            return ToColorRef(palette.color(QPalette::Highlight));
        case COLOR_BTNFACE:
            return ToColorRef(palette.color(QPalette::Button));
        case COLOR_BTNSHADOW:
            return ToColorRef(palette.color(QPalette::Dark));
        case COLOR_BTNTEXT:
            return ToColorRef(palette.color(QPalette::ButtonText));
        case COLOR_BTNHIGHLIGHT:
            return ToColorRef(palette.color(QPalette::Light));
        default:
            return 0;
    }
}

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
    return m_hDC == nullptr ? 0 : Surface()->Save();
}

BOOL CDC::RestoreDC(int nSavedDC) {
    return m_hDC != nullptr && Surface()->Restore(nSavedDC);
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (m_hDC == nullptr || pPen == nullptr || !pPen->IsCreated()) {
        return nullptr;
    }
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
    const size_t nLength = nCount < 0 ? std::strlen(lpszString) : static_cast<size_t>(nCount);
    Surface()->DrawText(std::string(lpszString, nLength), *lpRect, nFormat);
    return lpRect->bottom - lpRect->top;
}

SIZE CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
    if (m_hDC == nullptr || lpszString == nullptr) {
        return SIZE{0, 0};
    }
    const size_t nLength = nCount < 0 ? std::strlen(lpszString) : static_cast<size_t>(nCount);
    return Surface()->TextExtent(std::string(lpszString, nLength));
}

// A painter on a one-pixel image at the window's resolution, with the window's font, so
// that texts measure as the window's own painting will draw them.
struct CClientDC::Measure {
    QImage image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    std::unique_ptr<uiqt::PainterSurface> pSurface;
};

CClientDC::CClientDC(CWnd* pWnd) : m_pMeasure(std::make_unique<Measure>()) {
    QWidget* pWidget = pWnd != nullptr ? uiqt::ToWidget(pWnd->m_hWnd) : nullptr;
    if (pWidget != nullptr) {
        constexpr double kInchesPerMetre = 1 / 0.0254;
        m_pMeasure->image.setDotsPerMeterX(qRound(pWidget->logicalDpiX() * kInchesPerMetre));
        m_pMeasure->image.setDotsPerMeterY(qRound(pWidget->logicalDpiY() * kInchesPerMetre));
    }
    m_pMeasure->painter.begin(&m_pMeasure->image);
    m_pMeasure->painter.setFont(pWidget != nullptr ? pWidget->font() : QApplication::font());
    m_pMeasure->pSurface = std::make_unique<uiqt::PainterSurface>(&m_pMeasure->painter);
    Attach(m_pMeasure->pSurface->GetHdc());
}

CClientDC::~CClientDC() {
    Detach();
    m_pMeasure->pSurface.reset();
    m_pMeasure->painter.end();
}
