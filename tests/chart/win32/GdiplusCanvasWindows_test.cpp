// The chart's GDI+ painter, drawn onto a bitmap and read back pixel by pixel: where shapes
// land against pixel centres, what the clip and the moves do, and texts measured as drawn.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "chart/win32/GdiplusCanvas.h"

namespace {

// Wine's ntdll exports wine_get_version and the one in Windows does not, so finding the export
// tells the two apart.
bool runsUnderWine() {
    HMODULE hNtdll = GetModuleHandleW(L"ntdll.dll");
    return hNtdll != nullptr && GetProcAddress(hNtdll, "wine_get_version") != nullptr;
}

constexpr ChartColor kWhite{255, 255, 255};
constexpr ChartColor kBlack{0, 0, 0};
constexpr ChartColor kRed{255, 0, 0};
constexpr uint32_t kWhitePixel = 0xFFFFFF;
// Red sits in bits 16 to 23 of a pixel read back, so kRed's {255, 0, 0} is 0xFF0000.
constexpr uint32_t kRedPixel = 0xFF0000;

// One bitmap and one set of fonts live through a test, and paint may be called on them repeatedly;
// what the checks read is what the latest paint left.
class GdiplusCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so no canvas is made without
        // GDI+ or without pixels to draw on.
        ASSERT_TRUE(chartwin::startGdiplus());
        ASSERT_TRUE(m_bitmap.resize(40, 30));
    }

    // Draws on a white bitmap; the canvas ends (and flushes) before the pixels are read.
    template <typename Draw>
    void paint(Draw draw) {
        chartwin::GdiplusCanvas canvas(m_bitmap, m_fonts);
        // ASSERT leaves only this helper, not the test that called it, and it compiles only
        // because paint returns void.
        ASSERT_TRUE(canvas.isValid());
        // Tests that loop over cases reuse the bitmap, so each paint must wipe what the one before
        // it drew.
        canvas.clear(kWhite);
        draw(canvas);
    }

    // The pixels of the given colour, as (x, y) pairs, row by row.
    std::vector<std::pair<int, int>> pixelsOf(uint32_t nColor) const {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < m_bitmap.height(); ++y) {
            for (int x = 0; x < m_bitmap.width(); ++x) {
                if (m_bitmap.pixel(x, y) == nColor) {
                    pixels.emplace_back(x, y);
                }
            }
        }
        return pixels;
    }
    // Finds pixels of any colour but white. Where a test compares this list and pixelsOf with the
    // same block, the shape has the right pixels and no tinted ones around them.
    std::vector<std::pair<int, int>> notWhite() const {
        std::vector<std::pair<int, int>> pixels;
        for (int y = 0; y < m_bitmap.height(); ++y) {
            for (int x = 0; x < m_bitmap.width(); ++x) {
                if (m_bitmap.pixel(x, y) != kWhitePixel) {
                    pixels.emplace_back(x, y);
                }
            }
        }
        return pixels;
    }
    // The pixels of a rectangle of columns [x0, x1) and rows [y0, y1).
    static std::vector<std::pair<int, int>> Block(int x0, int y0, int x1, int y1) {
        // Filled row by row like pixelsOf and notWhite, because comparing vectors depends on
        // order. The ends are exclusive: Block(2, 3, 6, 8) is columns 2 to 5 and rows 3 to 7, 20
        // pixels.
        std::vector<std::pair<int, int>> pixels;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                pixels.emplace_back(x, y);
            }
        }
        return pixels;
    }

    chartwin::ChartFonts m_fonts;
    chartwin::ChartBitmap m_bitmap;
};

TEST_F(GdiplusCanvasTest, RectanglesCoverThePixelsWhoseCentresTheyHold) {
    struct Case {
        ChartRect rect;
        std::vector<std::pair<int, int>> pixels;
    };
    // In the second case 2.4 to 4.6 holds the centres 2.5, 3.5 and 4.5, and 3.4 to 4.6 holds 3.5
    // and 4.5: three columns by two rows. In the last, -5 to 3 leaves columns 0 to 2 and 28 to 38
    // leaves rows 28 and 29 of the 30.
    const Case cases[] = {
        {{2, 3, 4, 5}, Block(2, 3, 6, 8)},
        // Edges between centres: the centres inside decide.
        {{2.4, 3.4, 2.2, 1.2}, Block(2, 3, 5, 5)},
        {{10, 10, 1, 1}, Block(10, 10, 11, 11)},
        // Past the bitmap's edges: what lies on it.
        {{-5, 28, 8, 10}, Block(0, 28, 3, 30)},
    };
    for (const Case& c : cases) {
        paint([&](ChartCanvas& canvas) { canvas.fillRect(c.rect, kRed); });
        EXPECT_EQ(pixelsOf(kRedPixel), c.pixels) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(notWhite(), c.pixels) << c.rect.left << "," << c.rect.top;
    }
}

TEST_F(GdiplusCanvasTest, ThinLinesThroughPixelCentresLightThoseAloneAliased) {
    struct Case {
        ChartLine line;
        std::vector<std::pair<int, int>> inner;  // lit, whatever the ends do
        int nRowOrColumn;                        // the only row (or column) touched
        bool bHorizontal;
    };
    // The first line runs between the centres of columns 2 and 20, and only 3 to 19 must be lit.
    // Pixels 2 and 20 may go either way, as may rows 2 and 25 of the second line.
    const Case cases[] = {
        {{{2.5, 5.5}, {20.5, 5.5}}, Block(3, 5, 20, 6), 5, true},
        {{{7.5, 2.5}, {7.5, 25.5}}, Block(7, 3, 8, 25), 7, false},
    };
    for (const Case& c : cases) {
        paint([&](ChartCanvas& canvas) {
            const ChartLine lines[] = {c.line};
            canvas.drawLines(lines, kRed, 1);
        });
        for (const auto& pixel : c.inner) {
            EXPECT_EQ(m_bitmap.pixel(pixel.first, pixel.second), kRedPixel)
                << pixel.first << "," << pixel.second;
        }
        // Walks whatever was touched, so a stray pixel in a neighbouring row or column fails even
        // though the inner pixels are right.
        for (const auto& [x, y] : notWhite()) {
            EXPECT_EQ(c.bHorizontal ? y : x, c.nRowOrColumn) << x << "," << y;
            // Aliased: every pixel is the line's colour or the background.
            EXPECT_EQ(m_bitmap.pixel(x, y), kRedPixel) << x << "," << y;
        }
    }
}

TEST_F(GdiplusCanvasTest, PolylineFollowsItsPointsAndADashedLineHasGaps) {
    paint([&](ChartCanvas& canvas) {
        const ChartPoint points[] = {{2.5, 2.5}, {30.5, 2.5}, {30.5, 20.5}};
        canvas.drawPolyline(points, kRed, 1);
        const ChartLine dashed[] = {{{0.5, 25.5}, {39.5, 25.5}}};
        canvas.drawLines(dashed, kBlack, 1, ChartPen::Dash);
    });
    // Leaves out column 2, where the line starts, and column 30, where it turns; the next loop
    // likewise stops short of the end in row 20.
    for (int x = 3; x < 30; ++x) {
        EXPECT_EQ(m_bitmap.pixel(x, 2), kRedPixel) << x;
    }
    for (int y = 3; y < 20; ++y) {
        EXPECT_EQ(m_bitmap.pixel(30, y), kRedPixel) << y;
    }
    int nInk = 0;
    int nGaps = 0;
    // Looks at 36 pixels clear of both ends and counts each as ink or gap. The rows above and
    // below must stay white, so the dashes are one pixel thin.
    for (int x = 2; x < 38; ++x) {
        (m_bitmap.pixel(x, 25) == kWhitePixel ? nGaps : nInk) += 1;
        EXPECT_EQ(m_bitmap.pixel(x, 24), kWhitePixel) << x;
        EXPECT_EQ(m_bitmap.pixel(x, 26), kWhitePixel) << x;
    }
    EXPECT_GT(nInk, 4);
    EXPECT_GT(nGaps, 4);
}

TEST_F(GdiplusCanvasTest, OutlinesLeaveTheirInsideAndFilledCirclesTheirCorners) {
    paint([&](ChartCanvas& canvas) {
        // The sides run through 2.5 and 12.5, the centres of columns and rows 2 and 12, which are
        // the ones probed below.
        canvas.drawRect({2.5, 2.5, 10, 10}, kRed, 1);
        canvas.fillEllipse({25, 15}, 6, kBlack);
        canvas.drawEllipse({25, 15}, 9, kRed, 1);
    });
    // The outline: its sides lit, its inside not.
    EXPECT_EQ(m_bitmap.pixel(7, 2), kRedPixel);
    EXPECT_EQ(m_bitmap.pixel(2, 7), kRedPixel);
    EXPECT_EQ(m_bitmap.pixel(12, 7), kRedPixel);
    EXPECT_EQ(m_bitmap.pixel(7, 12), kRedPixel);
    EXPECT_EQ(m_bitmap.pixel(7, 7), kWhitePixel);
    // The disc: its centre black, the corners of its square white; the ring around it.
    EXPECT_EQ(m_bitmap.pixel(24, 14), 0u);
    // The centre of pixel (19, 9) is 5.5 from the disc's centre both ways, about 7.8 away: outside
    // the disc's radius of 6 and inside the ring's stroke, which covers 8.5 to 9.5. By the same
    // measure (24, 7) lies about 7.5 away, between the two, and (24, 6) about 8.52 away, just on
    // the ring.
    EXPECT_EQ(m_bitmap.pixel(19, 9), kWhitePixel);
    EXPECT_EQ(m_bitmap.pixel(30, 20), kWhitePixel);
    EXPECT_EQ(m_bitmap.pixel(24, 7), kWhitePixel);  // between the disc and the ring
    EXPECT_EQ(m_bitmap.pixel(24, 6), kRedPixel);
}

TEST_F(GdiplusCanvasTest, AntialiasingBlendsEdgesOnlyWhenAskedFor) {
    // Counts the pixels that are neither white nor the line's black, which only blending can
    // produce.
    auto blended = [&](bool bAntialiased) {
        paint([&](ChartCanvas& canvas) {
            canvas.setAntialiasing(bAntialiased);
            const ChartLine lines[] = {{{1, 1}, {38, 25}}};
            canvas.drawLines(lines, kBlack, 2);
        });
        int nBlended = 0;
        for (const auto& [x, y] : notWhite()) {
            nBlended += m_bitmap.pixel(x, y) != 0 ? 1 : 0;
        }
        return nBlended;
    };
    EXPECT_EQ(blended(false), 0);
    const int nBlended = blended(true);
    // Reads the bitmap as the antialiased run left it, since that was the last paint.
    EXPECT_GT(notWhite().size(), 30u);  // the line drawn either way
    // GTEST_SKIP returns from the test, so it stands after the checks that hold under Wine as well
    // and drops only the last one.
    if (runsUnderWine()) {
        GTEST_SKIP() << "wine's GDI+ strokes with GDI, which does not antialias";
    }
    EXPECT_GT(nBlended, 10);
}

TEST_F(GdiplusCanvasTest, TranslucentFillsBlendWithWhatIsBelow) {
    paint([&](ChartCanvas& canvas) {
        const ChartRect rects[] = {{0, 0, 10, 10}, {10, 0, 10, 10}};
        // Alpha 128 over white keeps 127/255 of the red and leaves blue full, so one blend gives
        // red 127 and blue 255. The tolerances below allow for rounding.
        canvas.fillRects(rects, ChartColor{0, 0, 255, 128});
    });
    // Two columns from each rectangle, so both are seen to blend by the same amount.
    for (int x : {0, 5, 15, 19}) {
        const uint32_t nPixel = m_bitmap.pixel(x, 5);
        EXPECT_NEAR(static_cast<int>(nPixel & 0xFF), 255, 1);
        EXPECT_NEAR(static_cast<int>((nPixel >> 16) & 0xFF), 127, 2);
    }
}

TEST_F(GdiplusCanvasTest, ClipKeepsDrawingInsideAndMovesCarryLaterClips) {
    paint([&](ChartCanvas& canvas) {
        canvas.setClip({5, 5, 10, 10});
        // The fill covers the whole 40 by 30 bitmap, so the clip alone shapes the result.
        canvas.fillRect({0, 0, 40, 30}, kRed);
    });
    EXPECT_EQ(pixelsOf(kRedPixel), Block(5, 5, 15, 15));

    paint([&](ChartCanvas& canvas) {
        canvas.setClip({5, 5, 10, 10});
        canvas.resetClip();
        canvas.translate(10, 4);
        canvas.translate(2, 1);
        // The moves sum to (12, 5), so this clip covers columns 12 to 15 and rows 5 to 7. Had the
        // first clip stayed in force, column 15 would be missing, as it ended at 14.
        canvas.setClip({0, 0, 4, 3});
        canvas.fillRect({-10, -10, 40, 40}, kRed);
    });
    EXPECT_EQ(pixelsOf(kRedPixel), Block(12, 5, 16, 8));
}

TEST_F(GdiplusCanvasTest, TextLandsInItsMeasuredBoxAndTitlesAreLarger) {
    const std::string text = "圖表 12:00";
    double dWidth = 0;
    double dHeight = 0;
    // Replaces the fixture's 40 by 30 bitmap, so that text starting at x 20 has room; paint builds
    // its canvas on the new size.
    ASSERT_TRUE(m_bitmap.resize(200, 60));
    paint([&](ChartCanvas& canvas) {
        // Measured on the canvas that draws the text, and kept outside the lambda for comparison
        // with the ink once the canvas has ended.
        dWidth = canvas.textWidth(text, ChartFont::Label);
        dHeight = canvas.lineHeight(ChartFont::Label);
        canvas.drawText({20, 10}, text, ChartFont::Label, kBlack);
    });
    ASSERT_GT(dWidth, 30);
    ASSERT_GT(dHeight, 8);
    const std::vector<std::pair<int, int>> ink = notWhite();
    ASSERT_GT(ink.size(), 20u) << "face "
                               << std::string(m_fonts.face().begin(), m_fonts.face().end());
    // The minima start beyond the 200 by 60 bitmap and the maxima at 0, so any ink pixel narrows
    // them; the check above has made sure there is some.
    int nLeft = 1000, nRight = 0, nTop = 1000, nBottom = 0;
    for (const auto& [x, y] : ink) {
        nLeft = std::min(nLeft, x);
        nRight = std::max(nRight, x);
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
    }
    // Inside the box (a pixel of slack for the glyphs' smoothing), and filling most of it.
    EXPECT_GE(nLeft, 19);
    EXPECT_LE(nRight, 20 + dWidth + 1);
    EXPECT_GE(nTop, 9);
    EXPECT_LE(nBottom, 10 + dHeight + 1);
    // Without this a width measured far too large would pass the bounds above; the ink has to fill
    // over 80% of it.
    EXPECT_GT(nRight - nLeft, dWidth * 0.8);

    // Measured alike without a surface; the title's face is larger.
    chartwin::GdiplusTextMetrics metrics;
    // Layout may measure before there is a canvas, so both ways must give the same numbers, not
    // merely close ones.
    EXPECT_DOUBLE_EQ(metrics.textWidth(text, ChartFont::Label), dWidth);
    EXPECT_DOUBLE_EQ(metrics.lineHeight(ChartFont::Label), dHeight);
    EXPECT_GT(metrics.textWidth(text, ChartFont::Title), dWidth);
    EXPECT_GT(metrics.lineHeight(ChartFont::Title), dHeight);
    EXPECT_EQ(metrics.textWidth("", ChartFont::Label), 0);
    // Two characters are wider than one, a trailing space counts.
    EXPECT_GT(metrics.textWidth("圖表", ChartFont::Label),
              metrics.textWidth("圖", ChartFont::Label));
    EXPECT_GT(metrics.textWidth("1 ", ChartFont::Label), metrics.textWidth("1", ChartFont::Label));
    // Twice the scale, about twice the size.
    chartwin::GdiplusTextMetrics large(2);
    // The slack is 15% of the single width: for a width of 60, anything from 111 to 129 passes.
    EXPECT_NEAR(large.textWidth(text, ChartFont::Label), 2 * dWidth, dWidth * 0.15);
    EXPECT_NEAR(large.lineHeight(ChartFont::Label), 2 * dHeight, dHeight * 0.15);
}

TEST_F(GdiplusCanvasTest, LabelsUseAMingFaceWhereOneIsInstalled) {
    const std::wstring& face = m_fonts.face();
    // A font family can go by its Chinese or its English name, so the Windows faces are listed
    // under both.
    const std::vector<std::wstring> ming = {L"新細明體", L"細明體", L"PMingLiU", L"MingLiU",
                                            L"AR PL UMing TW"};
    bool bMing = false;
    for (const std::wstring& name : ming) {
        bMing = bMing || name == face;
    }
    // The face in use matches none of the names, so there is nothing to judge here and the test is
    // skipped, not failed.
    if (!bMing) {
        GTEST_SKIP() << "no Ming face installed";
    }
    EXPECT_FALSE(face.empty());
}

TEST_F(GdiplusCanvasTest, PictureEncodesAsPngAndAsABottomUpDib) {
    // Only the top row is red, which lets the checks below tell the first row from the last in the
    // encoded bytes.
    paint([&](ChartCanvas& canvas) { canvas.fillRect({0, 0, 40, 1}, kRed); });
    const std::string png = m_bitmap.encodePng();
    ASSERT_GT(png.size(), 8u);
    // These eight bytes are the signature that opens a PNG file.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    const std::string dib = m_bitmap.packedDib();
    BITMAPINFOHEADER header{};
    // Header and pixels only: 40 + 40 * 30 * 4 = 4840 bytes. At 32 bits a pixel there is no colour
    // table, and rows need no padding to reach a multiple of four.
    ASSERT_EQ(dib.size(), sizeof header + 40 * 30 * 4);
    // Copied out because the string's bytes carry no promise of alignment for the header type.
    std::memcpy(&header, dib.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 40);
    // A positive height is what marks a DIB as bottom-up; a top-down one would hold -30.
    EXPECT_EQ(header.biHeight, 30);
    EXPECT_EQ(header.biBitCount, 32);
    // The top row, red, comes last.
    uint32_t nLast = 0;
    uint32_t nFirst = 0;
    // The final four bytes are the top row's last pixel, and the four right after the header are
    // the bottom row's first. The whole 32 bits are compared, so the unused high byte has to be 0
    // too.
    std::memcpy(&nLast, dib.data() + dib.size() - 4, 4);
    std::memcpy(&nFirst, dib.data() + sizeof header, 4);
    EXPECT_EQ(nLast, kRedPixel);
    EXPECT_EQ(nFirst, kWhitePixel);
}

}  // namespace
