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
bool StartGdiplus();

// The faces of the chart's texts at a scale (pixels per pixel at 96 dots per inch): labels
// in the Ming face the dialogs choose, titles bold and larger.
class ChartFonts {
public:
    explicit ChartFonts(double dScale = 1);
    ~ChartFonts();
    ChartFonts(const ChartFonts&) = delete;
    ChartFonts& operator=(const ChartFonts&) = delete;

    void SetScale(double dScale);
    double Scale() const { return m_dScale; }
    // The face's name the fonts were made from.
    const std::wstring& Face() const { return m_strFace; }
    void* Font(ChartFont font) const { return font == ChartFont::Label ? m_pLabel : m_pTitle; }
    // The same faces for GDI (an HFONT), which draws and measures the texts: under wine
    // GDI+'s texts cost most of a paint.
    void* GdiFont(ChartFont font) const { return font == ChartFont::Label ? m_hLabel : m_hTitle; }
    double TextWidth(std::string_view text, ChartFont font) const;
    double LineHeight(ChartFont font) const;

private:
    void Release();

    double m_dScale = 1;
    std::wstring m_strFace;
    void* m_pFamily = nullptr;
    void* m_pLabel = nullptr;
    void* m_pTitle = nullptr;
    void* m_hLabel = nullptr;
    void* m_hTitle = nullptr;
    void* m_hMeasure = nullptr;  // a memory device context to measure in
    double m_dLabelHeight = 0;
    double m_dTitleHeight = 0;
};

// Measures texts as the canvas draws them, with no window: what LogChart lays itself out
// with between paints.
class GdiplusTextMetrics : public ChartTextMetrics {
public:
    explicit GdiplusTextMetrics(double dScale = 1);
    GdiplusTextMetrics(const GdiplusTextMetrics&) = delete;
    GdiplusTextMetrics& operator=(const GdiplusTextMetrics&) = delete;

    void SetScale(double dScale) { m_fonts.SetScale(dScale); }
    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override { return m_fonts.LineHeight(font); }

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
    bool Resize(int nWidth, int nHeight);
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    void* Dc() const { return m_hDC; }  // the memory HDC the section is selected into
    uint32_t Pixel(int x, int y) const;
    const uint32_t* Pixels() const { return m_pPixels; }
    uint32_t* MutablePixels() { return m_pPixels; }
    // The picture as a PNG file's bytes; empty when it could not be made.
    std::string EncodePng() const;
    // The picture as a packed DIB (BITMAPINFOHEADER and rows bottom-up), for the clipboard.
    std::string PackedDib() const;

private:
    void Release();

    int m_nWidth = 0;
    int m_nHeight = 0;
    void* m_hDC = nullptr;
    void* m_hBitmap = nullptr;
    void* m_hOld = nullptr;
    uint32_t* m_pPixels = nullptr;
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
    bool IsValid() const { return m_pGraphics != nullptr; }
    // Paints every pixel in one colour, clip and moves aside.
    void Clear(ChartColor color);

    double textWidth(std::string_view text, ChartFont font) const override;
    double lineHeight(ChartFont font) const override { return m_fonts.LineHeight(font); }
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
    void* Pen(ChartColor color, double width, ChartPen pen = ChartPen::Solid) const;
    // The pixels whose centres a rectangle (moved as drawing is) holds, inside the clip.
    Span PixelsOf(const ChartRect& rect) const;
    void Fill(const Span& span, ChartColor color);
    // Before the pixels are touched or GDI draws: what GDI+ and GDI have queued, done.
    void Settle();
    // Before GDI draws: the clip on its device context; before GDI+ draws, none there.
    void UseGdi();
    void UseGdiplus();
    // An aliased line by pixels when it runs along a row or a column, else by GDI.
    void Line(const ChartLine& line, ChartColor color, double width, ChartPen pen);
    void GdiLines(std::span<const ChartPoint> points, bool bJoined, ChartColor color, double width,
                  ChartPen pen);

    ChartBitmap& m_bitmap;
    const ChartFonts& m_fonts;
    void* m_pGraphics = nullptr;
    bool m_bAntialiased = false;
    // The moves so far, to put aliased edges on the surface's pixels.
    double m_dx = 0;
    double m_dy = 0;
    Span m_clip;
    bool m_bClipped = false;
    bool m_bGdiClipped = false;
    bool m_bGdiplusDrew = false;
};

}  // namespace chartwin
