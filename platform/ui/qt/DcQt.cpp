// The system's colours from the widget palette, and text measured in a widget's font.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/qt/PainterSurface.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

// Qt's colour gives up its alpha here, since a COLORREF made by RGB has red, green and blue alone.
COLORREF ToColorRef(const QColor& color) {
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()),
               static_cast<BYTE>(color.blue()));
}

}  // namespace

// The palette is fetched on each call, so a change of theme shows at the next question. The window
// colour comes from Base, the ground of lists and text fields, rather than from the palette's own
// Window role. An index outside the cases gives 0, which a caller can't tell from real black.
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

// A painter on a one-pixel image at the window's resolution, with the window's font, so
// that texts measure as the window's own painting will draw them.
struct CClientDC::Measure {
    // Declared before the painter, so it is destroyed after it: a painter must not outlive what it
    // paints on.
    QImage image{1, 1, QImage::Format_ARGB32_Premultiplied};
    QPainter painter;
    std::unique_ptr<uiqt::PainterSurface> pSurface;
};

CClientDC::CClientDC(CWnd* pWnd) : m_pMeasure(std::make_unique<Measure>()) {
    QWidget* pWidget = pWnd != nullptr ? uiqt::ToWidget(pWnd->m_hWnd) : nullptr;
    if (pWidget != nullptr) {
        constexpr double kInchesPerMetre = 1 / 0.0254;
        // Qt keeps an image's resolution in dots per metre: 96 dpi becomes 96 / 0.0254 = 3779.5,
        // rounded to 3780. A font sized in points would otherwise measure at another scale than
        // the widget's.
        m_pMeasure->image.setDotsPerMeterX(qRound(pWidget->logicalDpiX() * kInchesPerMetre));
        m_pMeasure->image.setDotsPerMeterY(qRound(pWidget->logicalDpiY() * kInchesPerMetre));
    }
    m_pMeasure->painter.begin(&m_pMeasure->image);
    m_pMeasure->painter.setFont(pWidget != nullptr ? pWidget->font() : QApplication::font());
    m_pMeasure->pSurface = std::make_unique<uiqt::PainterSurface>(&m_pMeasure->painter);
    Attach(m_pMeasure->pSurface->GetHdc());
}

CClientDC::~CClientDC() {
    // Taken down in the reverse of the constructor's order: the handle first, then the surface
    // that gave it, then the painter under the surface.
    Detach();
    m_pMeasure->pSurface.reset();
    m_pMeasure->painter.end();
}
