/*
 * Draws the chart into a 32-bit bitmap in memory by three routes: direct pixel writes for fills
 * without antialiasing, GDI for text and for opaque lines without antialiasing, and GDI+ for
 * ellipses, antialiased shapes and translucent lines. GDI and GDI+ may hold drawing back, so
 * settle(), useGdi() and useGdiplus() flush and swap clips whenever the route changes, which keeps
 * later shapes on top of earlier ones. The routes share the clip m_clip, in bitmap pixels, and the
 * offset m_dx, m_dy. ChartFonts supplies the same GDI fonts for measuring and drawing. A canvas
 * has to end before its bitmap is read or copied.
 */
#include "chart/win32/GdiplusCanvas.h"

#include <windows.h>

#include <objidl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

// GDI+'s C++ headers use min and max unqualified, which NOMINMAX takes away.
using std::max;
using std::min;
#include <gdiplus.h>

#include "platform/ui/win32/Wide.h"

namespace chartwin {
namespace {

namespace gp = Gdiplus;
namespace gpx = Gdiplus::DllExports;

gp::GpGraphics* G(void* p) {
    return static_cast<gp::GpGraphics*>(p);
}

gp::GpFont* F(void* p) {
    return static_cast<gp::GpFont*>(p);
}

// Packs the colour as GDI+ wants it, alpha in the top byte: opaque red is 0xFFFF0000. The casts
// come before the shifts because an alpha of 255 moved up by 24 bits does not fit a signed int.
gp::ARGB argb(ChartColor color) {
    return (static_cast<gp::ARGB>(color.alpha) << 24) | (static_cast<gp::ARGB>(color.red) << 16) |
           (static_cast<gp::ARGB>(color.green) << 8) | color.blue;
}

// Label and title sizes in pixels at 96 dots per inch: the dialogs' 9 points, and a title
// a third larger.
constexpr double kLabelPixels = 12;
constexpr double kTitlePixels = 16;

// The dialogs' choice of face: the Ming faces of Traditional Chinese under their Windows
// and Linux names, then the sans faces that hold Chinese, then any sans face.
const wchar_t* const kFaces[] = {L"新細明體",        L"細明體",         L"PMingLiU",
                                 L"MingLiU",         L"AR PL UMing TW", L"Microsoft JhengHei",
                                 L"Noto Sans CJK TC"};

void prepareGraphics(gp::GpGraphics* pGraphics) {
    gpx::GdipSetSmoothingMode(pGraphics, gp::SmoothingModeNone);
    // Pixel centres on whole coordinates, and everything moved up and left by half a pixel:
    // a pixel's centre lands at +0.5 as ChartCanvas has it. PixelOffsetModeHalf would say so
    // in one step, but wine's GDI+ shifts its strokes by a whole pixel with it.
    gpx::GdipSetPixelOffsetMode(pGraphics, gp::PixelOffsetModeNone);
    // A point at 10.5 moves to 10, which is the centre of pixel 10 in this offset mode. setClip()
    // has to undo this half pixel when it hands over whole pixels.
    gpx::GdipTranslateWorldTransform(pGraphics, -0.5f, -0.5f, gp::MatrixOrderPrepend);
    gpx::GdipSetTextRenderingHint(pGraphics, gp::TextRenderingHintAntiAliasGridFit);
    gpx::GdipSetPageUnit(pGraphics, gp::UnitPixel);
}

}  // namespace

// Starts GDI+ on the first call and gives every later call the same answer, a failure included.
// The token is not kept, so GDI+ stays up until the process ends.
bool startGdiplus() {
    static const bool bStarted = [] {
        ULONG_PTR nToken = 0;
        gp::GdiplusStartupInput input{};
        input.GdiplusVersion = 1;
        return gp::GdiplusStartup(&nToken, &input, nullptr) == gp::Ok;
    }();
    return bStarted;
}

// Takes the first face of kFaces that is installed, or else the generic sans family. The face's
// name is kept beside the GDI+ family because GDI makes its fonts by name. If GDI+ did not start,
// no family is found and setScale() makes no fonts.
ChartFonts::ChartFonts(double dScale) {
    startGdiplus();
    for (const wchar_t* pszFace : kFaces) {
        gp::GpFontFamily* pFamily = nullptr;
        if (gpx::GdipCreateFontFamilyFromName(pszFace, nullptr, &pFamily) == gp::Ok) {
            m_family = pFamily;
            m_face = pszFace;
            break;
        }
    }
    if (m_family == nullptr) {
        gp::GpFontFamily* pFamily = nullptr;
        if (gpx::GdipGetGenericFontFamilySansSerif(&pFamily) == gp::Ok) {
            m_family = pFamily;
            wchar_t szName[LF_FACESIZE] = {};
            gpx::GdipGetFamilyName(pFamily, szName, LANG_NEUTRAL);
            m_face = szName;
        }
    }
    setScale(dScale);
}

// The fonts go first, then the device context they were measured in and the family they were made
// from.
ChartFonts::~ChartFonts() {
    release();
    if (m_measure != nullptr) {
        DeleteDC(static_cast<HDC>(m_measure));
    }
    if (m_family != nullptr) {
        gpx::GdipDeleteFontFamily(static_cast<gp::GpFontFamily*>(m_family));
    }
}

// Frees the two GDI and the two GDI+ fonts and nulls each pointer, so that setScale() and the
// destructor can both call it whatever was made before.
void ChartFonts::release() {
    for (void** ph : {&m_gdiLabel, &m_gdiTitle}) {
        if (*ph != nullptr) {
            DeleteObject(static_cast<HFONT>(*ph));
            *ph = nullptr;
        }
    }
    if (m_label != nullptr) {
        gpx::GdipDeleteFont(F(m_label));
        m_label = nullptr;
    }
    if (m_title != nullptr) {
        gpx::GdipDeleteFont(F(m_title));
        m_title = nullptr;
    }
}

// Makes all fonts anew for the scale and renews the line heights on the way. Font handles fetched
// before this call are dead after it.
void ChartFonts::setScale(double dScale) {
    release();
    // A scale of zero or less counts as 1, so the pixel sizes below stay positive.
    m_scale = dScale > 0 ? dScale : 1;
    auto* pFamily = static_cast<gp::GpFontFamily*>(m_family);
    if (pFamily == nullptr) {
        return;
    }
    if (m_measure == nullptr) {
        m_measure = CreateCompatibleDC(nullptr);
    }
    // Makes one GDI font and measures its line height. The height keeps its former value when the
    // font or the measuring context could not be made.
    auto gdiFont = [&](double dPixels, int nWeight, double* pdHeight) -> void* {
        LOGFONTW font{};
        // A negative height asks for the size of the characters themselves, without the internal
        // leading, which is also how GDI+ counts a font's size. Labels at scale 1.5 get 12 * 1.5 =
        // 18, passed as -18.
        font.lfHeight = -static_cast<LONG>(std::lround(dPixels));
        font.lfWeight = nWeight;
        font.lfCharSet = DEFAULT_CHARSET;
        font.lfQuality = ANTIALIASED_QUALITY;
        lstrcpynW(font.lfFaceName, m_face.c_str(), LF_FACESIZE);
        HFONT hFont = CreateFontIndirectW(&font);
        if (hFont != nullptr && m_measure != nullptr) {
            HDC hDC = static_cast<HDC>(m_measure);
            HGDIOBJ hOld = SelectObject(hDC, hFont);
            TEXTMETRICW metrics{};
            GetTextMetricsW(hDC, &metrics);
            // Deselected again at once, since GDI does not delete a font properly while a device
            // context still holds it.
            SelectObject(hDC, hOld);
            *pdHeight = metrics.tmHeight + metrics.tmExternalLeading;
        }
        return hFont;
    };
    m_gdiLabel = gdiFont(kLabelPixels * m_scale, FW_NORMAL, &m_labelHeight);
    m_gdiTitle = gdiFont(kTitlePixels * m_scale, FW_BOLD, &m_titleHeight);
    gp::GpFont* pFont = nullptr;
    if (gpx::GdipCreateFont(pFamily, static_cast<gp::REAL>(kLabelPixels * m_scale),
                            gp::FontStyleRegular, gp::UnitPixel, &pFont) == gp::Ok) {
        m_label = pFont;
    }
    pFont = nullptr;
    if (gpx::GdipCreateFont(pFamily, static_cast<gp::REAL>(kTitlePixels * m_scale),
                            gp::FontStyleBold, gp::UnitPixel, &pFont) == gp::Ok) {
        m_title = pFont;
    }
}

double ChartFonts::lineHeight(ChartFont font) const {
    return font == ChartFont::Label ? m_labelHeight : m_titleHeight;
}

// Measures with the very font that drawText() selects, so the layout agrees with what is drawn.
// Empty text, or no font to measure with, is 0 wide.
double ChartFonts::textWidth(std::string_view text, ChartFont font) const {
    if (text.empty() || m_measure == nullptr || gdiFont(font) == nullptr) {
        return 0;
    }
    const std::wstring wide = native::Widen(text.data(), static_cast<int>(text.size()));
    HDC hDC = static_cast<HDC>(m_measure);
    HGDIOBJ hOld = SelectObject(hDC, gdiFont(font));
    SIZE size{};
    GetTextExtentPoint32W(hDC, wide.c_str(), static_cast<int>(wide.size()), &size);
    SelectObject(hDC, hOld);
    return size.cx;
}

GdiplusTextMetrics::GdiplusTextMetrics(double dScale) : m_fonts(dScale) {}

double GdiplusTextMetrics::textWidth(std::string_view text, ChartFont font) const {
    return m_fonts.textWidth(text, font);
}

ChartBitmap::~ChartBitmap() {
    release();
}

// The bitmap is taken out of the device context before either is deleted, because GDI does not
// delete a bitmap that is still selected. The size goes back to 0 with it, and the object can be
// filled again by resize().
void ChartBitmap::release() {
    if (m_dc != nullptr) {
        SelectObject(static_cast<HDC>(m_dc), m_old);
        DeleteDC(static_cast<HDC>(m_dc));
    }
    if (m_bitmap != nullptr) {
        DeleteObject(static_cast<HBITMAP>(m_bitmap));
    }
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_old = nullptr;
    m_pixels = nullptr;
    m_width = 0;
    m_height = 0;
}

// Keeps the bitmap and its pixels when the size is the same; otherwise the old one is freed before
// the new one is made, and its contents are lost. On failure the object is left empty, with size 0
// by 0.
bool ChartBitmap::resize(int nWidth, int nHeight) {
    // A DIB section cannot be 0 pixels wide or high, so the least size is 1 by 1.
    nWidth = std::max(nWidth, 1);
    nHeight = std::max(nHeight, 1);
    if (nWidth == m_width && nHeight == m_height && m_bitmap != nullptr) {
        return true;
    }
    release();
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = nWidth;
    info.bmiHeader.biHeight = -nHeight;  // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a pixel the rows need no padding, so pixel (x, y) is found at y * width + x
    // throughout this code.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* pBits = nullptr;
    HBITMAP hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pBits, nullptr, 0);
    if (hBitmap == nullptr) {
        return false;
    }
    HDC hDC = CreateCompatibleDC(nullptr);
    if (hDC == nullptr) {
        DeleteObject(hBitmap);
        return false;
    }
    m_bitmap = hBitmap;
    m_dc = hDC;
    m_old = SelectObject(hDC, hBitmap);
    // The memory belongs to the bitmap and goes with it; pointers taken from here end at the next
    // release() or real resize.
    m_pixels = static_cast<uint32_t*>(pBits);
    m_width = nWidth;
    m_height = nHeight;
    return true;
}

uint32_t ChartBitmap::pixel(int x, int y) const {
    if (m_pixels == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        return 0;
    }
    // GDI batches its calls, and memory read without this flush may lack the latest of them.
    GdiFlush();
    // The top byte is dropped, as GDI leaves it undefined for a colour. In a bitmap 900 wide,
    // pixel (5, 2) is entry 2 * 900 + 5 = 1805.
    return m_pixels[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF;
}

// Returns the whole PNG file as bytes, or an empty string when any step fails; callers test for
// empty.
std::string ChartBitmap::encodePng() const {
    if (m_pixels == nullptr || !startGdiplus()) {
        return {};
    }
    GdiFlush();
    // The encoder's class: image/png among the installed encoders.
    UINT nCount = 0;
    UINT nBytes = 0;
    if (gpx::GdipGetImageEncodersSize(&nCount, &nBytes) != gp::Ok || nBytes == 0) {
        return {};
    }
    // Sized in bytes, not in entries: the encoders' strings lie behind the array in the same
    // block. pPng and the MIME types point into it, so it has to live until the picture is saved.
    std::vector<BYTE> codecs(nBytes);
    auto* pCodecs = reinterpret_cast<gp::ImageCodecInfo*>(codecs.data());
    if (gpx::GdipGetImageEncoders(nCount, nBytes, pCodecs) != gp::Ok) {
        return {};
    }
    const gp::ImageCodecInfo* pPng = nullptr;
    for (UINT i = 0; i < nCount; ++i) {
        if (pCodecs[i].MimeType != nullptr && lstrcmpiW(pCodecs[i].MimeType, L"image/png") == 0) {
            pPng = &pCodecs[i];
        }
    }
    if (pPng == nullptr) {
        return {};
    }
    // The high bytes of the pixels are GDI's, not an alpha: the picture is opaque.
    gp::GpBitmap* pBitmap = nullptr;
    // GDI+ works directly on this bitmap's memory here and makes no copy, so the pixels must stay
    // in place until GdipDisposeImage().
    if (gpx::GdipCreateBitmapFromScan0(m_width, m_height, m_width * 4, PixelFormat32bppRGB,
                                       reinterpret_cast<BYTE*>(m_pixels), &pBitmap) != gp::Ok) {
        return {};
    }
    std::string bytes;
    IStream* pStream = nullptr;
    // TRUE lets the stream own its memory and free it on Release(), so the bytes are copied out
    // before that.
    if (CreateStreamOnHGlobal(nullptr, TRUE, &pStream) == S_OK) {
        if (gpx::GdipSaveImageToStream(pBitmap, pStream, &pPng->Clsid, nullptr) == gp::Ok) {
            HGLOBAL hMemory = nullptr;
            STATSTG stat{};
            if (GetHGlobalFromStream(pStream, &hMemory) == S_OK &&
                pStream->Stat(&stat, STATFLAG_NONAME) == S_OK) {
                // The length comes from the stream, because the memory block behind it may be
                // larger than what was written.
                const auto nSize = static_cast<size_t>(stat.cbSize.QuadPart);
                if (const void* p = GlobalLock(hMemory)) {
                    bytes.assign(static_cast<const char*>(p), nSize);
                    GlobalUnlock(hMemory);
                }
            }
        }
        pStream->Release();
    }
    gpx::GdipDisposeImage(pBitmap);
    return bytes;
}

// Lays the header and the rows end to end, the form the clipboard takes. A picture 2 wide and 3
// high makes 40 bytes of header and 3 rows of 8 bytes, 64 in all.
std::string ChartBitmap::packedDib() const {
    if (m_pixels == nullptr) {
        return {};
    }
    GdiFlush();
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = m_width;
    header.biHeight = m_height;  // bottom-up, as every reader takes it
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    const size_t nRow = static_cast<size_t>(m_width) * 4;
    header.biSizeImage = static_cast<DWORD>(nRow * m_height);
    std::string dib(sizeof header + nRow * m_height, '\0');
    std::memcpy(dib.data(), &header, sizeof header);
    char* pOut = dib.data() + sizeof header;
    // The bitmap is stored top row first and the DIB bottom row first, so the rows are copied from
    // the last to the first.
    for (int y = m_height - 1; y >= 0; --y) {
        const uint32_t* pRow = m_pixels + static_cast<size_t>(y) * m_width;
        for (int x = 0; x < m_width; ++x) {
            const uint32_t nPixel = pRow[x] & 0xFFFFFF;  // no alpha: opaque to every reader
            std::memcpy(pOut, &nPixel, 4);
            pOut += 4;
        }
    }
    return dib;
}

// When there is no device context or GDI+ graphics, m_graphics stays null and the GDI+ routes draw
// nothing. The destructor still uses the bitmap, which must therefore outlive the canvas.
GdiplusCanvas::GdiplusCanvas(ChartBitmap& bitmap, const ChartFonts& fonts)
    : m_bitmap(bitmap), m_fonts(fonts) {
    m_clip = {0, 0, bitmap.width(), bitmap.height()};
    gp::GpGraphics* pGraphics = nullptr;
    if (bitmap.Dc() != nullptr && startGdiplus() &&
        gpx::GdipCreateFromHDC(static_cast<HDC>(bitmap.Dc()), &pGraphics) == gp::Ok) {
        prepareGraphics(pGraphics);
        m_graphics = pGraphics;
    }
}

GdiplusCanvas::~GdiplusCanvas() {
    settle();
    // The device context lives on with the bitmap, and a clip left on it would cut the copy to the
    // screen.
    if (m_gdiClipped) {
        SelectClipRgn(static_cast<HDC>(m_bitmap.Dc()), nullptr);
    }
    if (m_graphics != nullptr) {
        gpx::GdipDeleteGraphics(G(m_graphics));
    }
    GdiFlush();
}

// Finishes what GDI+ and GDI have pending, so that whatever touches the pixels next lands on top.
// The GDI+ flush is skipped when it has drawn nothing since the last one.
void GdiplusCanvas::settle() {
    if (m_gdiplusDrew && m_graphics != nullptr) {
        gpx::GdipFlush(G(m_graphics), gp::FlushIntentionSync);
        m_gdiplusDrew = false;
    }
    GdiFlush();
}

// To be called before each piece of GDI drawing: it flushes GDI+ and sets the present m_clip on
// the device context anew, as the clip may have changed since the last time.
void GdiplusCanvas::useGdi() {
    settle();
    HDC hDC = static_cast<HDC>(m_bitmap.Dc());
    HRGN hClip = CreateRectRgn(m_clip.left, m_clip.top, m_clip.right, m_clip.bottom);
    SelectClipRgn(hDC, hClip);
    // The device context took a copy of the region, so this one can go at once.
    DeleteObject(hClip);
    m_gdiClipped = true;
}

// To be called before each piece of GDI+ drawing; the mark it sets is what makes the next settle()
// flush.
void GdiplusCanvas::useGdiplus() {
    if (m_gdiClipped) {
        // GDI+ keeps its own clip; one left on the device context would cut into it.
        GdiFlush();
        SelectClipRgn(static_cast<HDC>(m_bitmap.Dc()), nullptr);
        m_gdiClipped = false;
    }
    m_gdiplusDrew = true;
}

// Takes the pixels whose centres lie in the rectangle, the left and top edges included and the
// right and bottom ones not. From 10.2 to 12.6 that is ceil(9.7) = 10 up to but excluding
// ceil(12.1) = 13: pixels 10, 11 and 12. Rectangles that share an edge thus neither overlap nor
// leave a gap.
GdiplusCanvas::Span GdiplusCanvas::pixelsOf(const ChartRect& r) const {
    Span span{static_cast<int>(std::ceil(r.left + m_dx - 0.5)),
              static_cast<int>(std::ceil(r.top + m_dy - 0.5)),
              static_cast<int>(std::ceil(r.right() + m_dx - 0.5)),
              static_cast<int>(std::ceil(r.bottom() + m_dy - 0.5))};
    // Outside the clip this can leave left at or beyond right; fill() treats such a span as empty.
    span.left = std::max(span.left, m_clip.left);
    span.top = std::max(span.top, m_clip.top);
    span.right = std::min(span.right, m_clip.right);
    span.bottom = std::min(span.bottom, m_clip.bottom);
    return span;
}

// Writes the span straight into memory. It does no clipping of its own, so the span must already
// lie inside the bitmap, as pixelsOf() ensures.
void GdiplusCanvas::fill(const Span& span, ChartColor color) {
    uint32_t* pPixels = m_bitmap.mutablePixels();
    if (pPixels == nullptr || span.left >= span.right || span.top >= span.bottom ||
        color.alpha == 0) {
        return;
    }
    settle();
    const size_t nStride = static_cast<size_t>(m_bitmap.width());
    const uint32_t nColor = (static_cast<uint32_t>(color.red) << 16) |
                            (static_cast<uint32_t>(color.green) << 8) | color.blue;
    for (int y = span.top; y < span.bottom; ++y) {
        uint32_t* pRow = pPixels + static_cast<size_t>(y) * nStride;
        if (color.alpha == 255) {
            std::fill(pRow + span.left, pRow + span.right, nColor);
            continue;
        }
        // Each channel is a weighted mean, and the 127 rounds it to the nearest value: 200 over
        // 100 at alpha 128 gives (25600 + 12700 + 127) / 255 = 150.
        const uint32_t a = color.alpha;
        for (int x = span.left; x < span.right; ++x) {
            const uint32_t d = pRow[x];
            auto mix = [a](uint32_t src, uint32_t dst) {
                return (src * a + dst * (255 - a) + 127) / 255;
            };
            pRow[x] = (mix(color.red, (d >> 16) & 0xFF) << 16) |
                      (mix(color.green, (d >> 8) & 0xFF) << 8) | mix(color.blue, d & 0xFF);
        }
    }
}

// Covers the whole bitmap whatever the clip and the offset are, and as an opaque colour whatever
// alpha was given.
void GdiplusCanvas::clear(ChartColor color) {
    const Span clip = m_clip;
    m_clip = {0, 0, m_bitmap.width(), m_bitmap.height()};
    color.alpha = 255;
    fill(m_clip, color);
    m_clip = clip;
}

double GdiplusCanvas::textWidth(std::string_view text, ChartFont font) const {
    return m_fonts.textWidth(text, font);
}

// Also picks the route: without antialiasing, fills and opaque lines bypass GDI+, while ellipses
// go through it either way and only change their smoothing.
void GdiplusCanvas::setAntialiasing(bool on) {
    m_antialiased = on;
    if (m_graphics != nullptr) {
        gpx::GdipSetSmoothingMode(G(m_graphics),
                                  on ? gp::SmoothingModeAntiAlias : gp::SmoothingModeNone);
    }
}

void GdiplusCanvas::setClip(const ChartRect& rect) {
    // Opened to the whole bitmap first, because pixelsOf() cuts to the present clip: the new clip
    // replaces the old one and is not intersected with it.
    m_clip = {0, 0, m_bitmap.width(), m_bitmap.height()};
    m_clip = pixelsOf(rect);
    m_clipped = true;
    // The rectangle is passed in drawing coordinates, so the offset and the half pixel are taken
    // out beforehand. With a clip starting at pixel 40 and an offset of 30 it gets 40 - 30 + 0.5 =
    // 10.5, which the transform turns back into 40.
    if (m_graphics != nullptr) {
        // GDI+ gets the same pixels: its clip in the surface's whole pixels.
        gpx::GdipSetClipRect(G(m_graphics), static_cast<gp::REAL>(m_clip.left - m_dx + 0.5),
                             static_cast<gp::REAL>(m_clip.top - m_dy + 0.5),
                             static_cast<gp::REAL>(std::max(0, m_clip.right - m_clip.left)),
                             static_cast<gp::REAL>(std::max(0, m_clip.bottom - m_clip.top)),
                             gp::CombineModeReplace);
    }
}

void GdiplusCanvas::resetClip() {
    m_clip = {0, 0, m_bitmap.width(), m_bitmap.height()};
    m_clipped = false;
    if (m_graphics != nullptr) {
        gpx::GdipResetClip(G(m_graphics));
    }
}

// Offsets add up, and the opposite values undo one. The direct and GDI routes add m_dx and m_dy
// themselves, GDI+ has them in its transform, so the two must change together. A clip set earlier
// stays where it was on the bitmap.
void GdiplusCanvas::translate(double dx, double dy) {
    m_dx += dx;
    m_dy += dy;
    if (m_graphics != nullptr) {
        gpx::GdipTranslateWorldTransform(G(m_graphics), static_cast<gp::REAL>(dx),
                                         static_cast<gp::REAL>(dy), gp::MatrixOrderPrepend);
    }
}

void GdiplusCanvas::fillRects(std::span<const ChartRect> rects, ChartColor color) {
    if (rects.empty()) {
        return;
    }
    // Without antialiasing even translucent rectangles are blended here, in memory, so their edges
    // fall on the same pixels as the opaque ones.
    if (!m_antialiased) {
        for (const ChartRect& r : rects) {
            if (r.width > 0 && r.height > 0) {
                fill(pixelsOf(r), color);
            }
        }
        return;
    }
    if (m_graphics == nullptr) {
        return;
    }
    gp::GpSolidFill* pBrush = nullptr;
    if (gpx::GdipCreateSolidFill(argb(color), &pBrush) != gp::Ok) {
        return;
    }
    std::vector<gp::RectF> out;
    out.reserve(rects.size());
    for (const ChartRect& r : rects) {
        if (r.width > 0 && r.height > 0) {
            out.emplace_back(static_cast<gp::REAL>(r.left), static_cast<gp::REAL>(r.top),
                             static_cast<gp::REAL>(r.width), static_cast<gp::REAL>(r.height));
        }
    }
    if (!out.empty()) {
        useGdiplus();
        gpx::GdipFillRectangles(G(m_graphics), pBrush, out.data(), static_cast<INT>(out.size()));
    }
    gpx::GdipDeleteBrush(pBrush);
}

// The caller owns the pen and frees it with GdipDeletePen(); null means none could be made. Widths
// below 1 are raised to 1, larger ones keep their fractions.
void* GdiplusCanvas::makePen(ChartColor color, double width, ChartPen pen) const {
    gp::GpPen* pPen = nullptr;
    const auto nWidth = static_cast<gp::REAL>(width <= 1 ? 1 : width);
    if (gpx::GdipCreatePen1(argb(color), nWidth, gp::UnitPixel, &pPen) != gp::Ok) {
        return nullptr;
    }
    if (pen == ChartPen::Dash) {
        gpx::GdipSetPenDashStyle(pPen, gp::DashStyleDash);
    }
    return pPen;
}

// Draws upright and level solid lines as filled rectangles, which fixes exactly the pixels they
// cover; slanting and dashed ones go to a GDI pen.
void GdiplusCanvas::gdiLine(const ChartLine& line, ChartColor color, double width, ChartPen pen) {
    const double dWidth = std::max(1.0, std::round(width));
    if (pen == ChartPen::Solid && (line.from.x == line.to.x || line.from.y == line.to.y)) {
        // Along a column or a row: the pixels between the two ends' pixels, both included,
        // as wide as the pen across.
        const double dLeft = std::min(line.from.x, line.to.x);
        const double dRight = std::max(line.from.x, line.to.x);
        const double dTop = std::min(line.from.y, line.to.y);
        const double dBottom = std::max(line.from.y, line.to.y);
        ChartRect r;
        // The ends are rounded down in bitmap pixels, so the offset is added before floor() and
        // taken off again for pixelsOf(). A line from (10.5, 2.5) to (10.5, 5.5) of width 1
        // becomes left 10, top 2, width 1, height 5 - 2 + 1 = 4: column 10, rows 2 to 5.
        if (line.from.x == line.to.x) {
            r = {dLeft - dWidth / 2, std::floor(dTop + m_dy) - m_dy, dWidth,
                 std::floor(dBottom + m_dy) - std::floor(dTop + m_dy) + 1};
        } else {
            r = {std::floor(dLeft + m_dx) - m_dx, dTop - dWidth / 2,
                 std::floor(dRight + m_dx) - std::floor(dLeft + m_dx) + 1, dWidth};
        }
        fill(pixelsOf(r), color);
        return;
    }
    const ChartPoint points[] = {line.from, line.to};
    gdiLines(points, true, color, width, pen);
}

void GdiplusCanvas::gdiLines(std::span<const ChartPoint> points, bool bJoined, ChartColor color,
                             double width, ChartPen pen) {
    if (points.size() < 2) {
        return;
    }
    useGdi();
    HDC hDC = static_cast<HDC>(m_bitmap.Dc());
    const COLORREF crColor = RGB(color.red, color.green, color.blue);
    const int nWidth = static_cast<int>(std::max(1.0, std::round(width)));
    HPEN hPen = nullptr;
    // A simple pen draws dashes only at a width of 1. Wider lines need a geometric pen, here with
    // flat ends so that they do not reach past their points.
    if (nWidth == 1) {
        hPen = CreatePen(pen == ChartPen::Dash ? PS_DASH : PS_SOLID, 1, crColor);
    } else {
        LOGBRUSH brush{BS_SOLID, crColor, 0};
        hPen = ExtCreatePen(PS_GEOMETRIC | (pen == ChartPen::Dash ? PS_DASH : PS_SOLID) |
                                PS_ENDCAP_FLAT | PS_JOIN_MITER,
                            static_cast<DWORD>(nWidth), &brush, 0, nullptr);
    }
    if (hPen == nullptr) {
        return;
    }
    HGDIOBJ hOld = SelectObject(hDC, hPen);
    // Otherwise GDI would fill the gaps between dashes with the background colour.
    const int nOldMode = SetBkMode(hDC, TRANSPARENT);
    std::vector<POINT> device;
    device.reserve(points.size());
    // floor() gives the pixel that holds the point: 10.5 falls in pixel 10.
    for (const ChartPoint& p : points) {
        device.push_back(
            {static_cast<LONG>(std::floor(p.x + m_dx)), static_cast<LONG>(std::floor(p.y + m_dy))});
    }
    if (bJoined) {
        Polyline(hDC, device.data(), static_cast<int>(device.size()));
    }
    // GDI leaves a line's last pixel out; the chart's lines end on theirs.
    if (nWidth == 1 && pen == ChartPen::Solid) {
        SetPixelV(hDC, device.back().x, device.back().y, crColor);
    }
    SetBkMode(hDC, nOldMode);
    SelectObject(hDC, hOld);
    DeleteObject(hPen);
}

// GDI pens know no alpha, so translucent lines go through GDI+ even without antialiasing.
void GdiplusCanvas::drawLines(std::span<const ChartLine> lines, ChartColor color, double width,
                              ChartPen pen) {
    if (lines.empty()) {
        return;
    }
    if (!m_antialiased && color.alpha == 255) {
        for (const ChartLine& line : lines) {
            gdiLine(line, color, width, pen);
        }
        return;
    }
    if (m_graphics == nullptr) {
        return;
    }
    auto* pPen = static_cast<gp::GpPen*>(makePen(color, width, pen));
    if (pPen == nullptr) {
        return;
    }
    useGdiplus();
    for (const ChartLine& line : lines) {
        gpx::GdipDrawLine(G(m_graphics), pPen, static_cast<gp::REAL>(line.from.x),
                          static_cast<gp::REAL>(line.from.y), static_cast<gp::REAL>(line.to.x),
                          static_cast<gp::REAL>(line.to.y));
    }
    gpx::GdipDeletePen(pPen);
}

void GdiplusCanvas::drawPolyline(std::span<const ChartPoint> points, ChartColor color,
                                 double width) {
    if (points.size() < 2) {
        return;
    }
    if (!m_antialiased && color.alpha == 255) {
        gdiLines(points, true, color, width, ChartPen::Solid);
        return;
    }
    if (m_graphics == nullptr) {
        return;
    }
    auto* pPen = static_cast<gp::GpPen*>(makePen(color, width));
    if (pPen == nullptr) {
        return;
    }
    std::vector<gp::PointF> out;
    out.reserve(points.size());
    for (const ChartPoint& p : points) {
        out.emplace_back(static_cast<gp::REAL>(p.x), static_cast<gp::REAL>(p.y));
    }
    useGdiplus();
    // One call for the whole path, so a translucent colour is not laid on twice where two segments
    // meet.
    gpx::GdipDrawLines(G(m_graphics), pPen, out.data(), static_cast<INT>(out.size()));
    gpx::GdipDeletePen(pPen);
}

void GdiplusCanvas::drawRect(const ChartRect& rect, ChartColor color, double width) {
    if (!m_antialiased && color.alpha == 255) {
        const ChartLine sides[] = {{{rect.left, rect.top}, {rect.right(), rect.top}},
                                   {{rect.left, rect.bottom()}, {rect.right(), rect.bottom()}},
                                   {{rect.left, rect.top}, {rect.left, rect.bottom()}},
                                   {{rect.right(), rect.top}, {rect.right(), rect.bottom()}}};
        drawLines(sides, color, width, ChartPen::Solid);
        return;
    }
    if (m_graphics == nullptr) {
        return;
    }
    auto* pPen = static_cast<gp::GpPen*>(makePen(color, width));
    if (pPen == nullptr) {
        return;
    }
    useGdiplus();
    gpx::GdipDrawRectangle(G(m_graphics), pPen, static_cast<gp::REAL>(rect.left),
                           static_cast<gp::REAL>(rect.top), static_cast<gp::REAL>(rect.width),
                           static_cast<gp::REAL>(rect.height));
    gpx::GdipDeletePen(pPen);
}

// Takes the circle's centre and radius and gives GDI+ the box around it: centre 20 and radius 4
// make a box from 16, 8 wide. Without a graphics object nothing is drawn.
void GdiplusCanvas::drawEllipse(ChartPoint centre, double radius, ChartColor color, double width) {
    if (m_graphics == nullptr) {
        return;
    }
    auto* pPen = static_cast<gp::GpPen*>(makePen(color, width));
    if (pPen == nullptr) {
        return;
    }
    useGdiplus();
    gpx::GdipDrawEllipse(G(m_graphics), pPen, static_cast<gp::REAL>(centre.x - radius),
                         static_cast<gp::REAL>(centre.y - radius),
                         static_cast<gp::REAL>(2 * radius), static_cast<gp::REAL>(2 * radius));
    gpx::GdipDeletePen(pPen);
}

// The brush carries the colour's alpha, so a translucent disc is blended by GDI+ over what is
// already there.
void GdiplusCanvas::fillEllipse(ChartPoint centre, double radius, ChartColor color) {
    if (m_graphics == nullptr) {
        return;
    }
    gp::GpSolidFill* pBrush = nullptr;
    if (gpx::GdipCreateSolidFill(argb(color), &pBrush) != gp::Ok) {
        return;
    }
    useGdiplus();
    gpx::GdipFillEllipse(G(m_graphics), pBrush, static_cast<gp::REAL>(centre.x - radius),
                         static_cast<gp::REAL>(centre.y - radius),
                         static_cast<gp::REAL>(2 * radius), static_cast<gp::REAL>(2 * radius));
    gpx::GdipDeleteBrush(pBrush);
}

// Draws with GDI in every mode and always opaque, as the colour's alpha is not used. The point
// given is the upper left corner of the text.
void GdiplusCanvas::drawText(ChartPoint topLeft, std::string_view text, ChartFont font,
                             ChartColor color) {
    if (text.empty() || m_fonts.gdiFont(font) == nullptr || m_bitmap.Dc() == nullptr) {
        return;
    }
    const std::wstring wide = native::Widen(text.data(), static_cast<int>(text.size()));
    // Comes before the text so that it lands over earlier GDI+ shapes and is cut to the present
    // clip.
    useGdi();
    HDC hDC = static_cast<HDC>(m_bitmap.Dc());
    HGDIOBJ hOld = SelectObject(hDC, m_fonts.gdiFont(font));
    const COLORREF crOld = SetTextColor(hDC, RGB(color.red, color.green, color.blue));
    const int nOldMode = SetBkMode(hDC, TRANSPARENT);
    const UINT nOldAlign = SetTextAlign(hDC, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // Text starts on a whole pixel, the offset included, so its shape does not vary with fractions
    // of a position.
    ExtTextOutW(hDC, static_cast<int>(std::lround(topLeft.x + m_dx)),
                static_cast<int>(std::lround(topLeft.y + m_dy)), 0, nullptr, wide.c_str(),
                static_cast<UINT>(wide.size()), nullptr);
    // The settings are put back because the device context belongs to the bitmap and is used again
    // by later drawing.
    SetTextAlign(hDC, nOldAlign);
    SetBkMode(hDC, nOldMode);
    SetTextColor(hDC, crOld);
    SelectObject(hDC, hOld);
}

}  // namespace chartwin
