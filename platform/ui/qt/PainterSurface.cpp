/*
 * Carries out a surface's drawing calls on a QPainter, turning Windows colours, rectangles and
 * text flags into Qt's. Measuring and drawing both use the painter's current font, so an extent
 * fits the text drawn only while that font stays the same. A clip set here holds for the calls
 * after it until it is changed.
 */
#include "platform/ui/qt/PainterSurface.h"

#include <QFontMetrics>
#include <QPainter>

namespace uiqt {
namespace {

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

}  // namespace

void PainterSurface::OnClip(const std::optional<RECT>& clip) {
    if (clip) {
        m_pPainter->setClipRect(ToQRect(*clip));
    } else {
        m_pPainter->setClipping(false);
    }
}

void PainterSurface::OnLine(POINT from, POINT to, const Pen& pen) {
    // Pixel by pixel, so that the line covers exactly the pixels of the platform's rule
    // whatever Qt's own rasteriser would choose.
    const QColor color = ToQColor(pen.crColor);
    for (const POINT& p : LinePixels(from, to)) {
        // The point is the top left corner of the pen's square, so a thick line grows right and
        // down: width 3 at (10,5) covers x 10 to 12 and y 5 to 7.
        m_pPainter->fillRect(QRect(p.x, p.y, pen.nWidth, pen.nWidth), color);
    }
}

void PainterSurface::OnFillRect(const RECT& rect, COLORREF crColor) {
    m_pPainter->fillRect(ToQRect(rect), ToQColor(crColor));
}

SIZE PainterSurface::OnTextExtent(const std::string& text) {
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFontMetrics metrics = m_pPainter->fontMetrics();
    return SIZE{metrics.horizontalAdvance(shown), metrics.height()};
}

void PainterSurface::OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) {
    const QRect box = ToQRect(rect);
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (nFormat & DT_SINGLELINE) {
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    if (nFormat & DT_END_ELLIPSIS) {
        // Cut only after line breaks have become spaces, so that the width measured is that of the
        // text drawn.
        shown = m_pPainter->fontMetrics().elidedText(shown, Qt::ElideRight, box.width());
    }
    int flags = Qt::TextSingleLine;
    // Centre is tested first, so it wins when DT_RIGHT is set too.
    if (nFormat & DT_CENTER) {
        flags |= Qt::AlignHCenter;
    } else if (nFormat & DT_RIGHT) {
        flags |= Qt::AlignRight;
    } else {
        flags |= Qt::AlignLeft;
    }
    flags |= (nFormat & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    // Without this flag Qt clips the text to the box.
    if (nFormat & DT_NOCLIP) {
        flags |= Qt::TextDontClip;
    }
    m_pPainter->drawText(box, flags, shown);
}

}  // namespace uiqt
