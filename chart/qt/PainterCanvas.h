// The chart's drawing interface over a QPainter, and the text metrics the chart lays itself
// out with between paints. Both measure with the same fonts: the label font is the widget's,
// the title a larger bold one of the same face, so what the layout measured is what is drawn.
#pragma once

#include <QFont>
#include <QFontMetricsF>

#include "chart/ChartCanvas.h"

class QPainter;
class QPaintDevice;

class QtTextMetrics final : public ChartTextMetrics {
public:
    // device: what the texts are drawn on, for its resolution; null for the screen's.
    explicit QtTextMetrics(const QFont& label, QPaintDevice* device = nullptr);

    void setFont(const QFont& label, QPaintDevice* device = nullptr);
    const QFont& font(ChartFont font) const { return font == ChartFont::Title ? m_title : m_label; }
    const QFontMetricsF& metrics(ChartFont font) const {
        return font == ChartFont::Title ? m_titleMetrics : m_labelMetrics;
    }

    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override;

    // The title: the label's face, bold and a fifth larger.
    static QFont titleFont(const QFont& label);

private:
    QFont m_label;
    QFont m_title;
    QFontMetricsF m_labelMetrics;
    QFontMetricsF m_titleMetrics;
};

// Paints on an active painter, which must outlive the canvas; aliased until told otherwise.
// The painter's state is saved on construction and given back on destruction.
class PainterCanvas final : public ChartCanvas {
public:
    PainterCanvas(QPainter& painter, const QtTextMetrics& metrics);
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override;

    void setAntialiasing(bool on) override;
    void setClip(const ChartRect& rect) override;
    void resetClip() override;
    void translate(double dx, double dy) override;

    void fillRects(std::span<const ChartRect> rects, ChartColor color) override;
    void drawLines(std::span<const ChartLine> lines, ChartColor color, double width,
                   ChartPen pen = ChartPen::Solid) override;
    void drawPolyline(std::span<const ChartPoint> points, ChartColor color, double width) override;
    void drawRect(const ChartRect& rect, ChartColor color, double width) override;
    void drawEllipse(ChartPoint centre, double radius, ChartColor color, double width) override;
    void fillEllipse(ChartPoint centre, double radius, ChartColor color) override;
    void drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                  ChartColor color) override;

private:
    void usePen(ChartColor color, double width, ChartPen pen = ChartPen::Solid);
    void useBrush(ChartColor color);

    QPainter& m_painter;
    const QtTextMetrics& m_metrics;
};
