// The chart's canvas over a QPainter, on an image: rectangles cover the pixels whose centres
// they hold, each blended once; clips and moves stack as the chart relies on; lines are
// aliased and one pixel thin unless asked otherwise; and texts land inside the box that the
// metrics the chart lays out with give them.
#include "chart/qt/PainterCanvas.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <functional>
#include <set>
#include <vector>

namespace {

// The dashed and solid test lines run from x 0.5 to 99.5, the centres of the first and last of
// these 100 columns, so a change of width must change those ends too.
constexpr int kWidth = 100;
constexpr int kHeight = 60;
constexpr ChartColor kBlack{0, 0, 0};
constexpr ChartColor kBlue{0, 0, 255};

using Pixels = std::set<std::pair<int, int>>;

// Runs one drawing on a fresh white image and hands the image back, so no case sees another's
// pixels. The canvas is built last because it works through the painter and the metrics, and
// locals are destroyed in reverse order.
QImage Draw(const std::function<void(PainterCanvas&)>& draw) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    // A new QImage holds uninitialised memory; without the fill, Changed would count leftovers as
    // drawn pixels.
    image.fill(Qt::white);
    QPainter painter(&image);
    const QtTextMetrics metrics(QApplication::font(), &image);
    PainterCanvas canvas(painter, metrics);
    draw(canvas);
    return image;
}

// A pixel counts as drawn when it differs at all from opaque white, so faint blended edges are
// found too, while anything drawn in pure white would go unseen.
Pixels Changed(const QImage& image) {
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                pixels.insert({x, y});
            }
        }
    }
    return pixels;
}

// Takes a size, not end coordinates: Block(10, 10, 5, 4) is columns 10 to 14 and rows 10 to 13, 20
// pixels.
Pixels Block(int left, int top, int width, int height) {
    Pixels pixels;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            pixels.insert({x, y});
        }
    }
    return pixels;
}

TEST(PainterCanvasTest, FillsClipsAndMovesCoverTheExpectedPixels) {
    const struct {
        const char* name;
        std::function<void(PainterCanvas&)> draw;
        Pixels expected;
    } cases[] = {
        {"a whole-pixel rectangle",
         [](PainterCanvas& c) {
             c.fillRect({10, 10, 5, 4}, kBlack);
         },
         Block(10, 10, 5, 4)},
        {"a rectangle between pixels covers the centres it holds",
         [](PainterCanvas& c) {
             // Across, 2.2 to 4.2 holds the centres 2.5 and 3.5; down, 3.2 to 5.2 holds 3.5 and
             // 4.5. That makes columns 2 and 3 of rows 3 and 4.
             c.fillRect({2.2, 3.2, 2, 2}, kBlack);
         },
         Block(2, 3, 2, 2)},
        {"several rectangles at once",
         [](PainterCanvas& c) {
             const ChartRect rects[] = {{0, 0, 1, 1}, {50, 20, 2, 3}};
             c.fillRects(rects, kBlack);
         },
         [] {
             Pixels p = Block(50, 20, 2, 3);
             p.insert({0, 0});
             return p;
         }()},
        {"a clip keeps the fill inside it",
         [](PainterCanvas& c) {
             c.setClip({20, 20, 10, 10});
             c.fillRect({0, 0, kWidth, kHeight}, kBlack);
         },
         Block(20, 20, 10, 10)},
        {"a new clip replaces the old one",
         [](PainterCanvas& c) {
             c.setClip({20, 20, 10, 10});
             // The two clips do not overlap, so were they intersected nothing would be painted;
             // the 3 by 2 block shows up only if the second stands alone.
             c.setClip({0, 0, 3, 2});
             c.fillRect({0, 0, kWidth, kHeight}, kBlack);
         },
         Block(0, 0, 3, 2)},
        {"a reset clip lets everything through",
         [](PainterCanvas& c) {
             c.setClip({20, 20, 10, 10});
             c.resetClip();
             c.fillRect({0, 0, kWidth, kHeight}, kBlack);
         },
         Block(0, 0, kWidth, kHeight)},
        {"moves add up and move later clips",
         [](PainterCanvas& c) {
             c.translate(5, 7);
             c.translate(1, 1);
             // The moves sum to (6, 8), and the clip is given in moved coordinates, so it lands at
             // pixel (6, 8). The fill reaches from -4 to 96 across on the image, past the clip on
             // all sides.
             c.setClip({0, 0, 3, 3});
             c.fillRect({-10, -10, 100, 100}, kBlack);
         },
         Block(6, 8, 3, 3)},
        {"a filled circle",
         [](PainterCanvas& c) {
             // The centre is that of pixel (50, 30). The nearest other centres are 1.0 away,
             // beyond the radius of 0.9, so a single pixel is lit.
             c.fillEllipse({50.5, 30.5}, 0.9, kBlack);
         },
         Block(50, 30, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Changed(Draw(c.draw)), c.expected);
    }
}

// The band is many thin rectangles of one translucent colour: none may darken where two
// touch.
TEST(PainterCanvasTest, TranslucentRectanglesSideBySideBlendOnce) {
    const ChartColor translucent{0, 0, 255, 100};
    std::vector<ChartRect> columns;
    for (int x = 0; x < 40; ++x) {
        // Neighbours share a vertical edge (10 to 11, 11 to 12, and so on), while the tops step
        // through 5, 6 and 7, so the columns touch along sides of uneven height.
        columns.push_back({10.0 + x, 5.0 + x % 3, 1, 20});
    }
    const QImage image = Draw([&](PainterCanvas& c) { c.fillRects(columns, translucent); });
    std::set<QRgb> colours;
    for (const auto& [x, y] : Changed(image)) {
        colours.insert(image.pixel(x, y));
    }
    // One blend of alpha 100 over white leaves red at about 155; a pixel painted twice would drop
    // to about 94 and add a second colour to the set.
    ASSERT_EQ(colours.size(), 1u);
    // After one blend blue stays 255 and red is about 155, a difference near 100; an opaque blue
    // would give exactly 255.
    EXPECT_LT(qBlue(*colours.begin()) - qRed(*colours.begin()), 255) << "translucent";
}

TEST(PainterCanvasTest, LinesAreAliasedThinAndDashedWhenAsked) {
    const ChartLine across[] = {{{0.5, 30.5}, {99.5, 30.5}}};
    const Pixels solid = Changed(Draw([&](PainterCanvas& c) { c.drawLines(across, kBlack, 1); }));
    EXPECT_EQ(solid, Block(0, 30, kWidth, 1)) << "one pixel thin, end to end";
    const Pixels dashed =
        Changed(Draw([&](PainterCanvas& c) { c.drawLines(across, kBlack, 1, ChartPen::Dash); }));
    // std::includes needs both ranges sorted, which std::set guarantees. Dashes may only leave out
    // pixels of the solid line, not light others.
    EXPECT_TRUE(std::includes(solid.begin(), solid.end(), dashed.begin(), dashed.end()));
    // With 100 solid pixels the two bounds allow 26 to 89 dashed ones, whatever the exact dash
    // pattern of the pen.
    EXPECT_GT(dashed.size(), solid.size() / 4);
    EXPECT_LT(dashed.size(), solid.size() * 9 / 10) << "a dashed line has gaps";
    const Pixels thick = Changed(Draw([&](PainterCanvas& c) { c.drawLines(across, kBlack, 3); }));
    // The division is between integers, so 300 to 399 pixels pass: a few extra at the line's ends
    // do no harm.
    EXPECT_EQ(thick.size() / solid.size(), 3u) << "three pixels wide";

    // A slope: aliased, only the line's colour; antialiased, shades between.
    const ChartPoint slope[] = {{2.5, 2.5}, {90.5, 40.5}, {95.5, 10.5}};
    // Gives the distinct colours other than white that the slope leaves behind, so a single entry
    // means that no pixel was blended.
    auto shades = [&](bool antialiased) {
        const QImage image = Draw([&](PainterCanvas& c) {
            c.setAntialiasing(antialiased);
            c.drawPolyline(slope, kBlue, 1);
        });
        std::set<QRgb> colours;
        for (const auto& [x, y] : Changed(image)) {
            colours.insert(image.pixel(x, y));
        }
        return colours;
    };
    EXPECT_EQ(shades(false), (std::set<QRgb>{qRgb(0, 0, 255)}));
    EXPECT_GT(shades(true).size(), 2u);

    // A frame of width 1 is its outline alone, inside the rectangle's last pixels.
    const Pixels frame = Changed(Draw([](PainterCanvas& c) {
        c.drawRect({10.5, 10.5, 9, 5}, kBlack, 1);
    }));
    // The sides run through 10.5 and 19.5 across, and 10.5 and 15.5 down, lighting columns 10 and
    // 19 and rows 10 and 15. The 10 by 6 block less its 8 by 4 inside leaves 28 pixels.
    Pixels outline = Block(10, 10, 10, 6);
    for (const auto& p : Block(11, 11, 8, 4)) {
        outline.erase(p);
    }
    EXPECT_EQ(frame, outline);
}

// The chart places texts by the metrics alone (the legend's entries, the axes' labels, the
// readout's box): what is drawn must keep inside the box they give.
TEST(PainterCanvasTest, TextsKeepInsideTheBoxTheMetricsGive) {
    const struct {
        const char* name;
        const char* text;
        ChartFont font;
    } cases[] = {
        {"a label", "Last Value 95.00", ChartFont::Label},
        {"a label in Chinese", "這個記錄檔沒有記錄。", ChartFont::Label},
        {"the title", "station_X.dat  2024/05/01 06:00:00", ChartFont::Title},
    };
    QImage wide(600, 60, QImage::Format_RGB32);
    const QtTextMetrics metrics(QApplication::font(), &wide);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wide.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read, and before the next
            // case fills the same image again.
            QPainter painter(&wide);
            PainterCanvas canvas(painter, metrics);
            EXPECT_EQ(canvas.textWidth(c.text, c.font), metrics.textWidth(c.text, c.font));
            canvas.drawText({20, 10}, c.text, c.font, kBlack);
        }
        const Pixels ink = Changed(wide);
        ASSERT_FALSE(ink.empty());
        // The extremes start at the opposite sides, so the first ink pixel replaces them; the
        // check above for empty ink keeps these start values from being judged as a result.
        int left = wide.width(), right = 0, top = wide.height(), bottom = 0;
        for (const auto& [x, y] : ink) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        const double width = metrics.textWidth(c.text, c.font);
        const double height = metrics.lineHeight(c.font);
        EXPECT_GE(left, 19);
        EXPECT_LE(right, 20 + width + 1);
        // The upper bounds alone would accept a width measured far too large; the ink must also
        // span over 70% of it.
        EXPECT_GT(right - left, width * 0.7) << "the width is the text's, not a guess";
        EXPECT_GE(top, 10);
        EXPECT_LE(bottom, 10 + height);
    }
    const char* text = "2024/05/01";
    EXPECT_GT(metrics.textWidth(text, ChartFont::Title), metrics.textWidth(text, ChartFont::Label));
    EXPECT_GT(metrics.lineHeight(ChartFont::Title), metrics.lineHeight(ChartFont::Label));
    EXPECT_TRUE(metrics.font(ChartFont::Title).bold());
}

}  // namespace
