// What the chart's Qt tests look at: where a chart point lies in the widget, the widget as
// it paints itself, and its pixels in the chart's colours.
#pragma once

#include <QImage>
#include <QPoint>
#include <cmath>

#include "chart/ChartCanvas.h"
#include "chart/qt/ChartWidget.h"

namespace chartprobe {

// The widget's pixel that holds a chart point (the chart reads pixels at their centres).
inline QPoint PixelOf(ChartPoint p) {
    return QPoint(static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)));
}

inline QRgb RgbOf(ChartColor c) {
    return qRgb(c.red, c.green, c.blue);
}

// The widget as it paints itself now, one image pixel per widget pixel.
inline QImage Screen(ChartWidget& widget) {
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline bool Is(const QImage& image, QPoint at, ChartColor color) {
    return image.valid(at) && image.pixel(at) == RgbOf(color);
}

// Whether any pixel of column x in rows [top, bottom) has the colour.
inline bool ColumnHas(const QImage& image, int x, int top, int bottom, ChartColor color) {
    for (int y = top; y < bottom; ++y) {
        if (Is(image, QPoint(x, y), color)) {
            return true;
        }
    }
    return false;
}

// The pixels of a colour in a square of half-width reach around at.
inline int CountAround(const QImage& image, QPoint at, int reach, ChartColor color) {
    int count = 0;
    for (int dx = -reach; dx <= reach; ++dx) {
        for (int dy = -reach; dy <= reach; ++dy) {
            count += Is(image, at + QPoint(dx, dy), color);
        }
    }
    return count;
}

}  // namespace chartprobe
