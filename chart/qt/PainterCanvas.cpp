/*
 * Translates the chart's drawing calls into QPainter calls and measures its texts with Qt's font
 * metrics. QtTextMetrics holds the label and title fonts with their metrics; PainterCanvas borrows
 * it together with the painter, so both must outlive the canvas. Each drawing method sets the pen
 * or brush it needs before it draws and relies on nothing left by the call before. Clip,
 * translation and antialiasing do carry over from call to call, until the destructor restores the
 * painter.
 */
#include "chart/qt/PainterCanvas.h"

#include <QPainter>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QVarLengthArray>
#include <algorithm>

namespace {

constexpr double kTitleGrowth = 1.2;

QColor ToQColor(ChartColor c) {
    return QColor(c.red, c.green, c.blue, c.alpha);
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QRectF ToQRectF(const ChartRect& r) {
    return QRectF(r.left, r.top, r.width, r.height);
}

QPointF ToQPointF(ChartPoint p) {
    return QPointF(p.x, p.y);
}

QFontMetricsF MetricsOf(const QFont& font, QPaintDevice* device) {
    return device ? QFontMetricsF(font, device) : QFontMetricsF(font);
}

}  // namespace

// The metrics are made from the members m_label and m_title, so the fonts must stay declared
// before them in the class.
QtTextMetrics::QtTextMetrics(const QFont& label, QPaintDevice* device)
    : m_label(label),
      m_title(titleFont(label)),
      m_labelMetrics(MetricsOf(m_label, device)),
      m_titleMetrics(MetricsOf(m_title, device)) {}

// Fonts and metrics change together; metrics left from the old font would make the layout reserve
// the wrong room.
void QtTextMetrics::setFont(const QFont& label, QPaintDevice* device) {
    m_label = label;
    m_title = titleFont(label);
    m_labelMetrics = MetricsOf(m_label, device);
    m_titleMetrics = MetricsOf(m_title, device);
}

QFont QtTextMetrics::titleFont(const QFont& label) {
    QFont title = label;
    title.setBold(true);
    // A QFont has its size either in points or in pixels, and the unused one reads as -1. Growing
    // the one in use turns 10 points into 12, and 13 pixels into 15.6, rounded to 16.
    if (label.pointSizeF() > 0) {
        title.setPointSizeF(label.pointSizeF() * kTitleGrowth);
    } else if (label.pixelSize() > 0) {
        title.setPixelSize(qRound(label.pixelSize() * kTitleGrowth));
    }
    return title;
}

double QtTextMetrics::textWidth(std::string_view text, ChartFont font) const {
    return metrics(font).horizontalAdvance(ToQString(text));
}

double QtTextMetrics::lineHeight(ChartFont font) const {
    const QFontMetricsF& m = metrics(font);
    // Line spacing is the height plus the leading, which is negative in some fonts; the height as
    // lower bound keeps lines from overlapping.
    return std::max(m.lineSpacing(), m.height());
}

PainterCanvas::PainterCanvas(QPainter& painter, const QtTextMetrics& metrics)
    : m_painter(painter), m_metrics(metrics) {
    m_painter.save();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
}

PainterCanvas::~PainterCanvas() {
    m_painter.restore();
}

double PainterCanvas::textWidth(std::string_view text, ChartFont font) const {
    return m_metrics.textWidth(text, font);
}

double PainterCanvas::lineHeight(ChartFont font) const {
    return m_metrics.lineHeight(font);
}

void PainterCanvas::setAntialiasing(bool on) {
    m_painter.setRenderHint(QPainter::Antialiasing, on);
}

void PainterCanvas::setClip(const ChartRect& rect) {
    // ReplaceClip sets the rectangle in place of the current clip; intersecting would make the
    // area smaller with each call.
    m_painter.setClipRect(ToQRectF(rect), Qt::ReplaceClip);
}

void PainterCanvas::resetClip() {
    m_painter.setClipping(false);
}

void PainterCanvas::translate(double dx, double dy) {
    // Adds to the translation already in force; a caller goes back by translating by the opposite
    // amounts.
    m_painter.translate(dx, dy);
}

// Also clears the brush, so that drawRect and drawEllipse leave their inside open after an earlier
// fill.
void PainterCanvas::usePen(ChartColor color, double width, ChartPen pen) {
    // A width of 0 is Qt's cosmetic pen: one pixel whatever the transformation.
    QPen qpen(ToQColor(color), width <= 1 ? 0.0 : width);
    if (pen == ChartPen::Dash) {
        qpen.setStyle(Qt::DashLine);
    }
    m_painter.setPen(qpen);
    m_painter.setBrush(Qt::NoBrush);
}

// Without NoPen, Qt would also draw an outline with the last pen and make the filled shapes
// larger.
void PainterCanvas::useBrush(ChartColor color) {
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(ToQColor(color));
}

void PainterCanvas::fillRects(std::span<const ChartRect> rects, ChartColor color) {
    if (rects.empty()) {
        return;
    }
    useBrush(color);
    // Up to 256 rectangles are converted on the stack; more go to the heap. All go to Qt in one
    // call.
    QVarLengthArray<QRectF, 256> qrects;
    qrects.reserve(static_cast<qsizetype>(rects.size()));
    for (const ChartRect& r : rects) {
        qrects.append(ToQRectF(r));
    }
    m_painter.drawRects(qrects.constData(), static_cast<int>(qrects.size()));
}

void PainterCanvas::drawLines(std::span<const ChartLine> lines, ChartColor color, double width,
                              ChartPen pen) {
    if (lines.empty()) {
        return;
    }
    usePen(color, width, pen);
    QVarLengthArray<QLineF, 256> qlines;
    qlines.reserve(static_cast<qsizetype>(lines.size()));
    for (const ChartLine& l : lines) {
        qlines.append(QLineF(ToQPointF(l.from), ToQPointF(l.to)));
    }
    m_painter.drawLines(qlines.constData(), static_cast<int>(qlines.size()));
}

void PainterCanvas::drawPolyline(std::span<const ChartPoint> points, ChartColor color,
                                 double width) {
    if (points.empty()) {
        return;
    }
    usePen(color, width);
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (ChartPoint p : points) {
        polygon.append(ToQPointF(p));
    }
    m_painter.drawPolyline(polygon);
}

void PainterCanvas::drawRect(const ChartRect& rect, ChartColor color, double width) {
    usePen(color, width);
    m_painter.drawRect(ToQRectF(rect));
}

void PainterCanvas::drawEllipse(ChartPoint centre, double radius, ChartColor color, double width) {
    usePen(color, width);
    m_painter.drawEllipse(ToQPointF(centre), radius, radius);
}

void PainterCanvas::fillEllipse(ChartPoint centre, double radius, ChartColor color) {
    useBrush(color);
    m_painter.drawEllipse(ToQPointF(centre), radius, radius);
}

void PainterCanvas::drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                             ChartColor color) {
    m_painter.setFont(m_metrics.font(font));
    m_painter.setPen(ToQColor(color));
    // Qt places text by its baseline, the chart by its top: with a top of 10 and an ascent of 12,
    // the baseline is at 22.
    m_painter.drawText(QPointF(topLeft.x, topLeft.y + m_metrics.metrics(font).ascent()),
                       ToQString(text));
}
