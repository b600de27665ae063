// The chart's painter on Windows over a 32-bit bitmap of our own, and the texts' measures
// without a surface.
//
// GDI+ (its flat API) rather than Direct2D: it is on every Windows the program runs on and
// in wine, where Direct2D needs OpenGL through Mesa that a minimal machine may lack. The
// chart is aliased for the most part: GDI+ draws only what is antialiased (rings, dots) and
// encodes the PNG; the bulk goes into the pixels directly or through GDI (see below).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chart/ChartCanvas.h"

namespace chartwin {

// Starts GDI+ for the process once (it stays up until the process ends). False when it
// could not start: nothing can be drawn then.
bool startGdiplus();

// The faces of the chart's texts at a scale (pixels per pixel at 96 dots per inch): labels
// in the Ming face the dialogs choose, titles bold and larger.
class ChartFonts {
public:
    explicit ChartFonts(double dScale = 1);
    ~ChartFonts();
    ChartFonts(const ChartFonts&) = delete;
    ChartFonts& operator=(const ChartFonts&) = delete;

    void setScale(double dScale);
    double scale() const { return m_scale; }
    // The face's name the fonts were made from.
    const std::wstring& face() const { return m_face; }
    void* font(ChartFont font) const { return font == ChartFont::Label ? m_label : m_title; }
    // The same faces for GDI (an HFONT), which draws and measures the texts: under wine
    // GDI+'s texts cost most of a paint.
    void* gdiFont(ChartFont font) const {
        return font == ChartFont::Label ? m_gdiLabel : m_gdiTitle;
    }
    double textWidth(std::string_view text, ChartFont font) const;
    double lineHeight(ChartFont font) const;

private:
    void release();

    double m_scale = 1;
    std::wstring m_face;
    void* m_family = nullptr;
    void* m_label = nullptr;
    void* m_title = nullptr;
    void* m_gdiLabel = nullptr;
    void* m_gdiTitle = nullptr;
    void* m_measure = nullptr;  // a memory device context to measure in
    double m_labelHeight = 0;
    double m_titleHeight = 0;
};

// Measures texts as the canvas draws them, with no window: what LogChart lays itself out
// with between paints.
class GdiplusTextMetrics : public ChartTextMetrics {
public:
    explicit GdiplusTextMetrics(double dScale = 1);
    GdiplusTextMetrics(const GdiplusTextMetrics&) = delete;
    GdiplusTextMetrics& operator=(const GdiplusTextMetrics&) = delete;

    void setScale(double dScale) { m_fonts.setScale(dScale); }
    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override { return m_fonts.lineHeight(font); }

private:
    ChartFonts m_fonts;
};

// Pixels top-down, 0x00RRGGBB each (the high byte is not kept), as a DIB section that a
// window copies to the screen with BitBlt and the canvas draws into. No Win32 types here:
// the chart's window includes this beside the program's own.
class ChartBitmap {
public:
    ChartBitmap() = default;
    ~ChartBitmap();
    ChartBitmap(const ChartBitmap&) = delete;
    ChartBitmap& operator=(const ChartBitmap&) = delete;

    // False when there is no memory for it; the bitmap is then empty.
    bool resize(int nWidth, int nHeight);
    int width() const { return m_width; }
    int height() const { return m_height; }
    void* Dc() const { return m_dc; }  // the memory HDC the section is selected into
    uint32_t pixel(int x, int y) const;
    const uint32_t* pixels() const { return m_pixels; }
    uint32_t* mutablePixels() { return m_pixels; }
    // The picture as a PNG file's bytes; empty when it could not be made.
    std::string encodePng() const;
    // The picture as a packed DIB (BITMAPINFOHEADER and rows bottom-up), for the clipboard.
    std::string packedDib() const;

private:
    void release();

    int m_width = 0;
    int m_height = 0;
    void* m_dc = nullptr;
    void* m_bitmap = nullptr;
    void* m_old = nullptr;
    uint32_t* m_pixels = nullptr;
};

// Draws onto a ChartBitmap. Pixels are squares from (x, y) to (x + 1, y + 1): a point at
// (x + 0.5, y + 0.5) lands on pixel (x, y), as ChartCanvas wants.
//
// Aliased, the chart's bulk (fills, the grid, the columns of its lines) is written into the
// bitmap's pixels directly, other lines and the texts go through GDI; GDI+ draws what is
// antialiased. Under wine every GDI+ call goes the long way through GDI (a 1600x1000 fill
// took 220 ms, a line half a millisecond), and a chart of a year has thousands of them.
class GdiplusCanvas : public ChartCanvas {
public:
    GdiplusCanvas(ChartBitmap& bitmap, const ChartFonts& fonts);
    ~GdiplusCanvas() override;
    GdiplusCanvas(const GdiplusCanvas&) = delete;
    GdiplusCanvas& operator=(const GdiplusCanvas&) = delete;

    // False when GDI+ could give no surface: drawing then does nothing.
    bool isValid() const { return m_graphics != nullptr; }
    // Paints every pixel in one colour, clip and moves aside.
    void clear(ChartColor color);

    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override { return m_fonts.lineHeight(font); }
    void setAntialiasing(bool on) override;
    void setClip(const ChartRect& rect) override;
    void resetClip() override;
    void translate(double dx, double dy) override;
    void fillRects(std::span<const ChartRect> rects, ChartColor color) override;
    void drawLines(std::span<const ChartLine> lines, ChartColor color, double width,
                   ChartPen pen) override;
    void drawPolyline(std::span<const ChartPoint> points, ChartColor color, double width) override;
    void drawRect(const ChartRect& rect, ChartColor color, double width) override;
    void drawEllipse(ChartPoint centre, double radius, ChartColor color, double width) override;
    void fillEllipse(ChartPoint centre, double radius, ChartColor color) override;
    void drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                  ChartColor color) override;

private:
    // Pixel columns [left, right) and rows [top, bottom) of the bitmap.
    struct Span {
        int left, top, right, bottom;
    };
    void* makePen(ChartColor color, double width, ChartPen pen = ChartPen::Solid) const;
    // The pixels whose centres a rectangle (moved as drawing is) holds, inside the clip.
    Span pixelsOf(const ChartRect& rect) const;
    void fill(const Span& span, ChartColor color);
    // Before the pixels are touched or GDI draws: what GDI+ and GDI have queued, done.
    void settle();
    // Before GDI draws: the clip on its device context; before GDI+ draws, none there.
    void useGdi();
    void useGdiplus();
    // An aliased line by pixels when it runs along a row or a column, else by GDI.
    void gdiLine(const ChartLine& line, ChartColor color, double width, ChartPen pen);
    void gdiLines(std::span<const ChartPoint> points, bool bJoined, ChartColor color, double width,
                  ChartPen pen);

    ChartBitmap& m_bitmap;
    const ChartFonts& m_fonts;
    void* m_graphics = nullptr;
    bool m_antialiased = false;
    // The moves so far, to put aliased edges on the surface's pixels.
    double m_dx = 0;
    double m_dy = 0;
    Span m_clip;
    bool m_clipped = false;
    bool m_gdiClipped = false;
    bool m_gdiplusDrew = false;
};

}  // namespace chartwin
