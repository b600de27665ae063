// A canvas that draws into a grid of colours, without a toolkit: enough to check where the
// chart puts its lines, fills, rings and texts, on every build. Colours overwrite (no
// blending); lines are one pixel wide whatever their width; texts are only recorded, their
// widths 7 pixels a character.
#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"

// Fixed text sizes, so that a chart's layout comes out the same on every machine. A chart can be
// laid out with this type alone, and GridCanvas answers with the same numbers when it is painted.
class GridMetrics : public ChartTextMetrics {
public:
    static constexpr double kCharWidth = 7;
    double textWidth(std::string_view text, ChartFont) const override {
        // Code points: a UTF-8 continuation byte adds nothing.
        return kCharWidth * static_cast<double>(std::count_if(text.begin(), text.end(), [](char c) {
                   // Continuation bytes have the form 10xxxxxx, so "沒有記錄", 12 bytes long, counts
                   // as 4 characters and is 28 pixels wide.
                   return (c & 0xC0) != 0x80;
               }));
    }
    double lineHeight(ChartFont font) const override { return font == ChartFont::Title ? 18 : 14; }
};

// Shapes reach the pixels through set(), which applies the grid's bounds and the clip; the drawing
// methods add the translation before it. Texts bypass it and go to a list.
class GridCanvas : public ChartCanvas {
public:
    struct Text {
        ChartPoint at;
        std::string text;
        ChartFont font;
        ChartColor color;
    };

    GridCanvas(int width, int height)
        : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width * height)) {
        // set() tests the clip for each pixel, so it must cover the grid before the first drawing.
        resetClip();
    }

    int width() const { return m_width; }
    int height() const { return m_height; }
    // Outside the grid this gives the same colour as a pixel never painted, so callers may look
    // past the edges.
    ChartColor at(int x, int y) const {
        return x >= 0 && y >= 0 && x < m_width && y < m_height
                   ? m_pixels[static_cast<size_t>(y * m_width + x)]
                   : ChartColor{};
    }
    // Whether a pixel has the colour, its alpha aside.
    bool is(int x, int y, ChartColor color) const {
        const ChartColor c = at(x, y);
        return c.red == color.red && c.green == color.green && c.blue == color.blue;
    }
    // The pixels of a colour in a rectangle of the grid.
    int count(ChartColor color, int left, int top, int right, int bottom) const {
        int n = 0;
        // Right and bottom are exclusive: column x alone is asked for as x to x + 1, and an empty
        // rectangle counts 0.
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                n += is(x, y, color);
            }
        }
        return n;
    }
    const std::vector<Text>& texts() const { return m_texts; }
    bool hasText(std::string_view text) const {
        return std::any_of(m_texts.begin(), m_texts.end(),
                           [&](const Text& t) { return t.text.find(text) != std::string::npos; });
    }
    // Adds up over the canvas's whole life and includes lines that the clip hides.
    int dashedLines() const { return m_dashed; }

    double textWidth(std::string_view text, ChartFont font) const override {
        return m_metrics.textWidth(text, font);
    }
    double lineHeight(ChartFont font) const override { return m_metrics.lineHeight(font); }
    void setAntialiasing(bool) override {}
    void setClip(const ChartRect& rect) override {
        // Stored in grid coordinates with the translation of this moment; a later translate() does
        // not move it.
        m_clip = {rect.left + m_dx, rect.top + m_dy, rect.width, rect.height};
    }
    void resetClip() override {
        m_clip = {0, 0, static_cast<double>(m_width), static_cast<double>(m_height)};
    }
    void translate(double dx, double dy) override {
        // Translations add up, and resetClip() leaves them alone; the opposite shift undoes one.
        m_dx += dx;
        m_dy += dy;
    }
    void fillRects(std::span<const ChartRect> rects, ChartColor color) override {
        for (const ChartRect& r : rects) {
            // A pixel is filled when its centre lies in the rectangle, left and top edges
            // included, right and bottom not. From 2.5 to 4.5 that is columns 2 and 3, so
            // rectangles that touch never share a pixel.
            const int left = static_cast<int>(std::ceil(r.left + m_dx - 0.5));
            const int right = static_cast<int>(std::ceil(r.right() + m_dx - 0.5));
            const int top = static_cast<int>(std::ceil(r.top + m_dy - 0.5));
            const int bottom = static_cast<int>(std::ceil(r.bottom() + m_dy - 0.5));
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    set(x, y, color);
                }
            }
        }
    }
    void drawLines(std::span<const ChartLine> lines, ChartColor color, double,
                   ChartPen pen) override {
        m_dashed += pen == ChartPen::Dash ? static_cast<int>(lines.size()) : 0;
        for (const ChartLine& l : lines) {
            line(l.from, l.to, color);
        }
    }
    void drawPolyline(std::span<const ChartPoint> points, ChartColor color, double) override {
        // Starting at 1 means that no point or a single one draws nothing.
        for (size_t i = 1; i < points.size(); ++i) {
            line(points[i - 1], points[i], color);
        }
    }
    void drawRect(const ChartRect& r, ChartColor color, double) override {
        // The outline runs on the right and bottom edges themselves: with left 2 and width 3 it
        // paints columns 2 and 5, while a fill paints 2 to 4.
        line({r.left, r.top}, {r.right(), r.top}, color);
        line({r.right(), r.top}, {r.right(), r.bottom()}, color);
        line({r.right(), r.bottom()}, {r.left, r.bottom()}, color);
        line({r.left, r.bottom()}, {r.left, r.top}, color);
    }
    void drawEllipse(ChartPoint c, double radius, ChartColor color, double) override {
        // 128 points leave no gaps up to a radius of about 20 pixels, where they lie just under a
        // pixel apart.
        for (int i = 0; i < 128; ++i) {
            const double a = i * 2 * std::numbers::pi / 128;
            point(c.x + radius * std::cos(a), c.y + radius * std::sin(a), color);
        }
    }
    void fillEllipse(ChartPoint c, double radius, ChartColor color) override {
        for (int y = static_cast<int>(c.y - radius); y <= static_cast<int>(c.y + radius); ++y) {
            for (int x = static_cast<int>(c.x - radius); x <= static_cast<int>(c.x + radius); ++x) {
                if (std::hypot(x + 0.5 - c.x, y + 0.5 - c.y) <= radius) {
                    set(x + static_cast<int>(m_dx), y + static_cast<int>(m_dy), color);
                }
            }
        }
    }
    void drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                  ChartColor color) override {
        // Recorded at its translated place even when outside the clip or the grid.
        m_texts.push_back({{topLeft.x + m_dx, topLeft.y + m_dy}, std::string(text), font, color});
    }

private:
    void set(int x, int y, ChartColor color) {
        if (x >= 0 && y >= 0 && x < m_width && y < m_height &&
            m_clip.contains({x + 0.5, y + 0.5})) {
            m_pixels[static_cast<size_t>(y * m_width + x)] = color;
        }
    }
    // Floor, not a plain cast, sends -0.5 to pixel -1, which set() drops, instead of to pixel 0.
    void point(double x, double y, ChartColor color) {
        set(static_cast<int>(std::floor(x + m_dx)), static_cast<int>(std::floor(y + m_dy)), color);
    }
    void line(ChartPoint from, ChartPoint to, ChartColor color) {
        // Four samples per pixel of the longer direction leave no holes. The minimum of 1 avoids a
        // division by zero and lets a line of no length paint its pixel.
        const double steps =
            std::max(1.0, 4 * std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y)));
        for (double i = 0; i <= steps; ++i) {
            point(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps,
                  color);
        }
    }

    int m_width;
    int m_height;
    std::vector<ChartColor> m_pixels;
    std::vector<Text> m_texts;
    ChartRect m_clip;
    double m_dx = 0;
    double m_dy = 0;
    int m_dashed = 0;
    GridMetrics m_metrics;
};
