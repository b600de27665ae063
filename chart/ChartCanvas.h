// What the chart draws with: a small painter interface that QPainter backs on Linux and
// GDI+ backs on Windows. Coordinates are pixels of the surface, x to the right, y down; a
// point on a pixel's centre is at (column + 0.5, row + 0.5). Texts are UTF-8.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct ChartColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t alpha = 255;

    friend bool operator==(const ChartColor&, const ChartColor&) = default;
};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

struct ChartLine {
    ChartPoint from;
    ChartPoint to;
};

struct ChartRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;

    double right() const { return left + width; }
    double bottom() const { return top + height; }
    bool contains(ChartPoint p) const {
        return p.x >= left && p.x < right() && p.y >= top && p.y < bottom();
    }
    bool intersects(const ChartRect& r) const {
        return left < r.right() && r.left < right() && top < r.bottom() && r.top < bottom();
    }
    ChartRect adjusted(double dLeft, double dTop, double dRight, double dBottom) const {
        return {left + dLeft, top + dTop, width - dLeft + dRight, height - dTop + dBottom};
    }
};

// The chart's two faces: labels (axes, legend, readout, notes) and the title line of a
// saved picture. Both hold the Ming face's Chinese where the system has it.
enum class ChartFont { Label, Title };

enum class ChartPen { Solid, Dash };

// How wide texts are, without a surface to draw on: the chart lays itself out with these
// between paints, for the hit-tests of clicks and the readout.
class ChartTextMetrics {
public:
    virtual ~ChartTextMetrics() = default;
    virtual double textWidth(std::string_view text, ChartFont font) const = 0;
    // From a line's top to the next line's top.
    virtual double lineHeight(ChartFont font) const = 0;
};

class ChartCanvas : public ChartTextMetrics {
public:
    // Antialiasing is off until turned on; the data's lines are drawn aliased, pixel exact.
    virtual void setAntialiasing(bool on) = 0;
    // Drawing keeps inside rect until the clip is reset; a new clip replaces the old one.
    virtual void setClip(const ChartRect& rect) = 0;
    virtual void resetClip() = 0;
    // Moves what follows by (dx, dy), on top of earlier moves; clips given later move too.
    virtual void translate(double dx, double dy) = 0;

    // Rectangles cover the pixels whose centres they contain; they must not overlap when the
    // colour is translucent, since each is blended on its own.
    virtual void fillRects(std::span<const ChartRect> rects, ChartColor color) = 0;
    // Lines of width pixels (a width of 1 or less: the thinnest line).
    virtual void drawLines(std::span<const ChartLine> lines, ChartColor color, double width,
                           ChartPen pen = ChartPen::Solid) = 0;
    virtual void drawPolyline(std::span<const ChartPoint> points, ChartColor color,
                              double width) = 0;
    virtual void drawRect(const ChartRect& rect, ChartColor color, double width) = 0;
    virtual void drawEllipse(ChartPoint centre, double radius, ChartColor color, double width) = 0;
    virtual void fillEllipse(ChartPoint centre, double radius, ChartColor color) = 0;
    // The text's line box has its top left corner at topLeft.
    virtual void drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                          ChartColor color) = 0;

    void fillRect(const ChartRect& rect, ChartColor color) { fillRects({&rect, 1}, color); }
};
