// The aggregation's promise: the line through its points covers exactly the pixels of the
// line through every record, so no spike or hole is lost at any zoom; painted as the chart
// paints, through its canvas over a QPainter.
#include "chart/M4.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <map>
#include <random>

#include "chart/ChartPlot.h"
#include "chart/LogSeries.h"
#include "chart/qt/PainterCanvas.h"

namespace {

// The plot's width in pixels is also the number of columns each scale divides its time span into,
// so one column is one pixel wide.
constexpr int kWidth = 640;
constexpr int kHeight = 400;
constexpr ChartColor kBlack{0, 0, 0};
// The values span -100 to 100 so that the spikes of 90 and -90 stay inside the plot, and the
// offset of 20 matches the 40 pixels that the images add to each side length.
const PlotFrame kFrame{{20, 20, kWidth, kHeight}, -100, 100};
constexpr ChartColor kTranslucentBlue{0, 0, 255, 100};

// A synthetic log: a slow wave with noise, some one-record spikes, and holes.
struct Synthetic {
    // Parallel arrays: index i is one record in both, and the times strictly ascend. The spikes
    // hold indexes into them, not times.
    std::vector<uint32_t> times;
    std::vector<float> values;
    std::vector<size_t> spikes;
};

// The fixed seed repeats the same noise on each run, so a failure can be reproduced. n must be at
// least 23, or n / 2 + 11 would index past the end.
Synthetic MakeSynthetic(size_t n) {
    Synthetic s;
    std::mt19937 random(42);
    std::normal_distribution<float> noise(0.0f, 1.0f);
    uint32_t t = 1'000'000;
    for (size_t i = 0; i < n; ++i) {
        // With a million records this makes twenty holes, before records 49999, 99999 and so on.
        // The last one comes just before record 999999, which is therefore a run of a single
        // point.
        t += (i % 50'000 == 49'999) ? 3600 : 60;  // an hour's hole now and then
        s.times.push_back(t);
        s.values.push_back(20.0f * std::sin(i / 20000.0f) + noise(random));
    }
    // Spikes overwrite values already pushed, far outside the wave's 20 plus noise. For a million
    // records the indexes are 142857, 333333, 500011 and 999995, all odd, so all four point up to
    // 90.
    for (size_t i : {n / 7, n / 3, n / 2 + 11, n - 5}) {
        s.values[i] = i % 2 ? 90.0f : -90.0f;
        s.spikes.push_back(i);
    }
    return s;
}

// Draws [first, end) split at the gaps, each run through `points`, as the chart does.
template <class Points>
QImage Render(const Synthetic& s, const ColumnScale& scale, Points points) {
    QImage image(kWidth + 40, kHeight + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QtTextMetrics metrics(QApplication::font(), &image);
    PainterCanvas canvas(painter, metrics);
    const std::vector<uint32_t> breaks = findGaps(LogKind::Minute, s.times);
    size_t begin = 0;
    // One pass more than there are breaks: the last pass takes the tail after the final gap, or
    // the whole log if there is none. A break is the index of the last record before a gap, hence
    // the + 1 for the exclusive end.
    for (size_t b = 0; b <= breaks.size(); ++b) {
        const size_t stop = b < breaks.size() ? breaks[b] + 1 : s.times.size();
        drawColumnLine(canvas, points(begin, stop), kFrame, kBlack, 1);
        begin = stop;
    }
    return image;
}

// The reference side of the comparison: one point per record, however many share a column,
// including records outside the view's time span.
std::vector<ColumnPoint> Every(const Synthetic& s, const ColumnScale& scale, size_t first,
                               size_t end) {
    std::vector<ColumnPoint> points;
    for (size_t i = first; i < end; ++i) {
        points.push_back({scale.columnOf(s.times[i]), s.values[i]});
    }
    return points;
}

// Takes the same arguments as Every so that either can be handed to the renderers. The arrays are
// passed whole, and first and end index into them.
std::vector<ColumnPoint> Aggregate(const Synthetic& s, const ColumnScale& scale, size_t first,
                                   size_t end) {
    std::vector<ColumnPoint> points;
    aggregateM4(s.times.data(), s.values.data(), first, end, scale, points);
    return points;
}

struct View {
    const char* name;
    ColumnScale scale;
};

// The views run from many records per column to many columns per record: about 1,560 records in
// the full view, 2.25 in the day (135 s a column), and in the hour one record every 10.7 columns.
// In the third view the hole lies between 2,999,880 and 3,003,480 s after the first record,
// roughly columns 316 to 431.
std::vector<View> Views(const Synthetic& s) {
    const double first = s.times.front();
    const double last = s.times.back();
    return {
        {"full view", {first, last + 1, kWidth}},
        {"a day", {first + 200'000, first + 286'400, kWidth}},
        {"a hole at the edge", {first + 2'990'000, first + 3'010'000, kWidth}},
        {"an hour, records wider than a column", {first + 500'000, first + 503'600, kWidth}},
    };
}

// Pixels that differ; at is set to the last of them.
int Differing(const QImage& expected, const QImage& actual, QPoint& at) {
    // Both images must have the same size, since only the expected one sets the bounds. With no
    // difference, at keeps the caller's value.
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y)) {
                ++differing;
                at = QPoint(x, y);
            }
        }
    }
    return differing;
}

TEST(M4Test, AggregateDrawsTheSamePixelsAsEveryRecord) {
    const Synthetic s = MakeSynthetic(1'000'000);
    // Kept in a variable because the file names below take each view's index from its address in
    // this vector.
    const std::vector<View> views = Views(s);
    for (const View& v : views) {
        SCOPED_TRACE(v.name);
        const auto everyPoint = [&](size_t a, size_t b) { return Every(s, v.scale, a, b); };
        const auto aggregate = [&](size_t a, size_t b) { return Aggregate(s, v.scale, a, b); };
        const QImage expected = Render(s, v.scale, everyPoint);
        const QImage actual = Render(s, v.scale, aggregate);
        QPoint at;
        const int differing = Differing(expected, actual, at);
        EXPECT_EQ(differing, 0) << "the aggregate changed pixels, the last at " << at.x() << ","
                                << at.y() << " (every record: " << std::hex << expected.pixel(at)
                                << ")";
        if (differing) {
            expected.save(QString("/tmp/m4-expected-%1.png").arg(&v - views.data()));
            actual.save(QString("/tmp/m4-actual-%1.png").arg(&v - views.data()));
        }
    }
}

// The band between a log's highest and lowest values, each run drawn from `points` of
// both series, translucent as the chart fills it.
template <class Points>
QImage RenderBand(const Synthetic& upper, const Synthetic& lower, Points points) {
    QImage image(kWidth + 40, kHeight + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QtTextMetrics metrics(QApplication::font(), &image);
    PainterCanvas canvas(painter, metrics);
    // Both series must share their times: the gaps found in the upper one split the lower one too,
    // and the runs are stored in pairs, upper then lower.
    const std::vector<uint32_t> breaks = findGaps(LogKind::Minute, upper.times);
    std::vector<std::vector<ColumnPoint>> runs;
    size_t begin = 0;
    for (size_t b = 0; b <= breaks.size(); ++b) {
        const size_t stop = b < breaks.size() ? breaks[b] + 1 : upper.times.size();
        runs.push_back(points(upper, begin, stop));
        runs.push_back(points(lower, begin, stop));
        begin = stop;
    }
    // Pointers are taken only once runs is complete, since a push_back could move its elements and
    // leave them dangling.
    std::vector<const std::vector<ColumnPoint>*> edges;
    for (const auto& run : runs) {
        edges.push_back(&run);
    }
    // All runs go into a single call, so that one fill covers the whole band.
    drawBand(canvas, edges, kFrame, kTranslucentBlue);
    return image;
}

TEST(M4Test, BandFromTheAggregatesFillsTheSamePixelsAsFromEveryRecord) {
    const Synthetic upper = MakeSynthetic(1'000'000);
    Synthetic lower = upper;
    for (size_t i = 0; i < lower.values.size(); ++i) {
        // Takes off 4 to 10, so the lower edge stays strictly below the upper at each record and
        // the two are not parallel.
        lower.values[i] -= 4.0f + static_cast<float>(i % 7);
    }
    // A reference pixel blended by QPainter itself, so rounding matches exactly: red and green
    // drop from 255 to about 155 after one fill, and to about 94 after two.
    QImage once(1, 1, QImage::Format_RGB32);
    once.fill(Qt::white);
    QPainter(&once).fillRect(0, 0, 1, 1, QColor(0, 0, 255, kTranslucentBlue.alpha));
    for (const View& v : Views(upper)) {
        SCOPED_TRACE(v.name);
        const QImage expected = RenderBand(
            upper, lower,
            [&](const Synthetic& s, size_t a, size_t b) { return Every(s, v.scale, a, b); });
        const QImage actual = RenderBand(upper, lower, [&](const Synthetic& s, size_t a, size_t b) {
            return Aggregate(s, v.scale, a, b);
        });
        QPoint at;
        EXPECT_EQ(Differing(expected, actual, at), 0)
            << "the aggregate changed pixels, the last at " << at.x() << "," << at.y();
        // Filled once or not at all: a pixel filled twice would show darker.
        int filled = 0;
        int twice = 0;
        for (int y = 0; y < actual.height(); ++y) {
            for (int x = 0; x < actual.width(); ++x) {
                const QRgb pixel = actual.pixel(x, y);
                filled += pixel == once.pixel(0, 0);
                // Anything neither white nor filled exactly once counts here, so a softened edge
                // pixel would fail as well.
                twice += pixel != once.pixel(0, 0) && pixel != QColor(Qt::white).rgb();
            }
        }
        // Two blank images would agree and have no pixel filled twice, so some fill must be
        // present.
        EXPECT_GT(filled, 0);
        EXPECT_EQ(twice, 0);
    }
}

TEST(M4Test, KeepsAtMostFourPointsPerColumnAndEverySpike) {
    const Synthetic s = MakeSynthetic(1'000'000);
    // The extra second puts the last record before the end of the span, which keeps its column
    // below kWidth.
    const ColumnScale scale{static_cast<double>(s.times.front()), s.times.back() + 1.0, kWidth};
    std::vector<ColumnPoint> points;
    // The whole log goes in as one run here, because four points per column is a limit for each
    // call, and a column shared by two runs could hold more.
    aggregateM4(s.times.data(), s.values.data(), 0, s.times.size(), scale, points);
    std::map<double, int> perColumn;
    for (const ColumnPoint& p : points) {
        ++perColumn[p.column];
    }
    for (const auto& [column, count] : perColumn) {
        EXPECT_LE(count, 4) << "column " << column;
        EXPECT_GE(column, 0);
        EXPECT_LT(column, kWidth);
    }
    for (size_t spike : s.spikes) {
        const double column = scale.columnOf(s.times[spike]);
        // Exact comparison is intended: the aggregate must pass on the record's own value and the
        // column the scale gives, not an average or a rounded value.
        EXPECT_TRUE(std::any_of(
            points.begin(), points.end(),
            [&](const ColumnPoint& p) { return p.column == column && p.value == s.values[spike]; }))
            << "spike at record " << spike;
    }
    // And the spike is drawn: its row of pixels is reached in the full view.
    const QImage image =
        Render(s, scale, [&](size_t a, size_t b) { return Aggregate(s, scale, a, b); });
    const ChartPoint top =
        kFrame.map({scale.columnOf(s.times[s.spikes[0]]), s.values[s.spikes[0]]});
    EXPECT_EQ(image.pixelColor(static_cast<int>(top.x), static_cast<int>(top.y)),
              QColor(Qt::black));
}

TEST(M4Test, ValuesThatCannotBeDrawnAreLeftOut) {
    const std::vector<uint32_t> times = {0, 1, 2, 3, 10};
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {nan, 5.0f, -inf, 2.0f, inf};
    std::vector<ColumnPoint> points;
    aggregateM4(times.data(), values.data(), 0, times.size(), ColumnScale{0, 10, 2}, points);
    // Two drawable values still give four points, as 5 is both first and highest and 2 both lowest
    // and last, and repeats are kept. It is an assertion because front() and back() below need a
    // vector that is not empty.
    ASSERT_EQ(points.size(), 4u);  // column 0: 5 then 2 (first, min, max, last); column 1: none
    for (const ColumnPoint& p : points) {
        EXPECT_EQ(p.column, 0);
        EXPECT_TRUE(std::isfinite(p.value));
    }
    EXPECT_EQ(points.front().value, 5.0f);
    EXPECT_EQ(points.back().value, 2.0f);
}

}  // namespace
