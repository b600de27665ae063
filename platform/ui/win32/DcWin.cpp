// The system's colours, text measured in a window's font, and CDC's surface over GDI.
#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/win32/GdiSurface.h"
#include "platform/ui/win32/Native.h"

namespace uiwin {

void GdiSurface::OnClip(const std::optional<RECT>& clip) {
    // No clip is passed on as a null pointer, which is different from an empty rectangle.
    if (!clip) {
        native::ClipTo(m_hNativeDc, nullptr);
        return;
    }
    const native::Rect rect{clip->left, clip->top, clip->right, clip->bottom};
    native::ClipTo(m_hNativeDc, &rect);
}

void GdiSurface::OnLine(POINT from, POINT to, const Pen& pen) {
    native::Line(m_hNativeDc, from.x, from.y, to.x, to.y, pen.crColor, pen.nWidth);
}

void GdiSurface::OnFillRect(const RECT& rect, COLORREF crColor) {
    native::FillRect(m_hNativeDc, native::Rect{rect.left, rect.top, rect.right, rect.bottom},
                     crColor);
}

// The surface is given no text colour, so the system's button text colour is used for every
// string.
void GdiSurface::OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) {
    native::DrawTextIn(m_hNativeDc, text,
                       native::Rect{rect.left, rect.top, rect.right, rect.bottom}, nFormat,
                       native::SysColor(COLOR_BTNTEXT));
}

SIZE GdiSurface::OnTextExtent(const std::string& text) {
    int cx = 0;
    int cy = 0;
    native::TextExtent(m_hNativeDc, text, &cx, &cy);
    return SIZE{cx, cy};
}

}  // namespace uiwin

COLORREF GetSysColor(int nIndex) {
    return native::SysColor(nIndex);
}

// The window's own device context with its font selected, given back on destruction.
struct CClientDC::Measure {
    // Kept beside the context because releasing it takes both the window and the context.
    HWND hWnd = nullptr;
    void* hNativeDc = nullptr;
    std::unique_ptr<uiwin::GdiSurface> pSurface;
};

// Builds from the inside out: the context is taken from the window, the surface wraps it, and CDC
// attaches to the surface's handle. A null pWnd asks for the context of a null window.
CClientDC::CClientDC(CWnd* pWnd) : m_pMeasure(std::make_unique<Measure>()) {
    m_pMeasure->hWnd = pWnd != nullptr ? pWnd->m_hWnd : nullptr;
    m_pMeasure->hNativeDc = native::WindowDc(m_pMeasure->hWnd);
    m_pMeasure->pSurface = std::make_unique<uiwin::GdiSurface>(m_pMeasure->hNativeDc);
    Attach(m_pMeasure->pSurface->GetHdc());
}

CClientDC::~CClientDC() {
    // The reverse of construction: CDC lets go of the surface's handle before the surface dies,
    // and the surface, which does not own the context, goes before the context is released.
    Detach();
    m_pMeasure->pSurface.reset();
    native::ReleaseWindowDc(m_pMeasure->hWnd, m_pMeasure->hNativeDc);
}
