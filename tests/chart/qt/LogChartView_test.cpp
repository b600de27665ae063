// The chart's view of a log, offscreen: marks that never cover the lines, values fitted to
// the series shown, a dot on each point when few are visible, a note instead of an axis
// about nothing, and a readout that snaps to the drawn point a click would select and
// follows every change of the view.
#include "chart/LogChartView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QTest>
#include <cmath>
#include <set>

#include "datalog/LogGaps.h"
#include "tests/datalog/LogFixture.h"

namespace {

const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);

bool IsMarkRed(QColor c) {
    return c.red() > 150 && c.green() < 110 && c.blue() < 110;
}

class LogChartViewTest : public ::testing::Test {
protected:
    void Show(LogKind kind, const Bytes& log) {
        view.setSeries(LogSeries::make(LogTable::FromBytes(kind, log.data(), log.size())));
        view.resize(900, 600);
        view.show();
        QApplication::processEvents();
    }
    const LogSeries& Series() const { return *view.series(); }
    // Where a point of the chart lies in the view.
    QPoint InView(QPointF p) const { return view.mapFromScene(view.chart()->mapToScene(p)); }
    // The colour of pixel (x, y) of the chart.
    QColor PixelAt(const QImage& image, int x, int y) const {
        return image.pixelColor(QPoint(x, y) + InView(QPointF(0, 0)));
    }
    // The pixels of a colour in the plot, above the marks' strip.
    std::set<std::pair<int, int>> PixelsOf(QColor color) {
        const QImage image = view.grab().toImage();
        const QRect plot = view.plotRect();
        const QPoint offset = InView(QPointF(0, 0));
        std::set<std::pair<int, int>> pixels;
        for (int y = plot.top(); y < plot.top() + plot.height() - PlotLayer::kMarkStrip; ++y) {
            for (int x = plot.left(); x < plot.left() + plot.width(); ++x) {
                if (image.pixelColor(x + offset.x(), y + offset.y()) == color) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }
    double columnOf(size_t position) const {
        return ColumnScale{view.visibleFrom(), view.visibleTo(), view.plotRect().width()}.columnOf(
            Series().time(position));
    }
    void Hover(QPoint pos) { QTest::mouseMove(view.viewport(), pos); }

    LogChartView view;
};

// A minute log whose marked records are written five seconds into their minute.
Bytes MinuteLogMarkedAt(size_t records, const std::function<bool(size_t)>& marked) {
    Bytes log;
    for (size_t i = 0; i < records; ++i) {
        const float v = static_cast<float>(10 * std::sin(i / 150.0) + i % 3);
        AppendSummary(log, kStart + static_cast<int32_t>(i) * 60 + (marked(i) ? 5 : 0), 0, v, v + 1,
                      v - 1, v);
    }
    return log;
}

TEST_F(LogChartViewTest, MarksNeverCoverTheLineAtAnyDensity) {
    const struct {
        const char* name;
        std::function<bool(size_t)> marked;
        bool rings;
    } cases[] = {
        {"2 % of twenty thousand records marked", [](size_t i) { return i % 50 == 25; }, false},
        {"a few, the last record among them",
         [](size_t i) { return i == 700 || i == 1500 || i == 2999; }, true},
    };
    const QColor last = PlotLayer::ColorOf(PlotLayer::Last);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(LogKind::Minute, MinuteLogMarkedAt(c.rings ? 3000 : 20000, c.marked));
        ASSERT_FALSE(Series().marks().empty());
        view.setSeriesShown(PlotLayer::Marks, false);
        const auto bare = PixelsOf(last);
        view.setSeriesShown(PlotLayer::Marks, true);
        EXPECT_EQ(PixelsOf(last), bare) << "the line keeps every pixel under the marks";

        // Each mark's column shows in the strip along the bottom.
        const QImage image = view.grab().toImage();
        const QRect plot = view.plotRect();
        for (uint32_t p : Series().marks()) {
            const int x = plot.left() + static_cast<int>(columnOf(p));
            EXPECT_TRUE(IsMarkRed(PixelAt(image, x, plot.top() + plot.height() - 2)))
                << "mark at " << p;
        }
        EXPECT_EQ(view.plotLayer()->showsMarkRings(), c.rings);
        if (c.rings) {
            // The last record's ring is drawn whole, past the plot's right edge.
            const QPoint ring = view.positionOf(Series().size() - 1);
            bool past = false;
            for (int dy = -6; dy <= 6; ++dy) {
                const QPoint at(InView(QPointF(plot.left() + plot.width() + 3, 0)).x(),
                                ring.y() + dy);
                past = past || IsMarkRed(image.pixelColor(at));
            }
            EXPECT_TRUE(past) << "the last ring is not cut at the plot's edge";
        }
    }
}

TEST_F(LogChartViewTest, ValuesFitTheSeriesShown) {
    Bytes log;
    for (int m = 0; m < 100; ++m) {
        const float v = static_cast<float>(m % 10);
        AppendSummary(log, kStart + m * 60, 0, v, v + 50, v - 1, v);
    }
    Show(LogKind::Minute, log);
    EXPECT_GE(view.valueHigh(), 59);
    QLegendMarker* band = nullptr;
    for (QLegendMarker* marker : view.chart()->legend()->markers()) {
        band = marker->label().startsWith(QLatin1String("Min Value")) ? marker : band;
    }
    ASSERT_NE(band, nullptr);
    emit band->clicked();
    EXPECT_LT(view.valueHigh(), 15) << "the band's highs no longer count";
    EXPECT_LT(view.valueLow(), 0);
    EXPECT_GT(view.valueLow(), -2);
    emit band->clicked();
    EXPECT_GE(view.valueHigh(), 59);
}

// A log too small to draw a line says so, or shows its records as dots; the axes never
// show the calendar's start for a log that has no time.
TEST_F(LogChartViewTest, SmallLogsSayWhatTheyHold) {
    const struct {
        const char* name;
        int records;
        const char* note;  // nullptr: none
        bool dots;
    } cases[] = {
        {"no record", 0, "這個記錄檔沒有記錄。", false},
        {"one record", 1, "這個記錄檔只有一筆記錄。", true},
        {"three records", 3, nullptr, true},
        {"a thousand records", 1000, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes log;
        for (int m = 0; m < c.records; ++m) {
            AppendSummary(log, kStart + m * 60, 0, 5.0f + m % 4, 6, 4, 5);
        }
        Show(LogKind::Minute, log);
        EXPECT_EQ(view.emptyNote()->isVisible(), c.note != nullptr);
        if (c.note) {
            EXPECT_EQ(view.emptyNote()->text(), QString::fromUtf8(c.note));
        }
        const QString times = view.timeAxis()->categoriesLabels().join(' ');
        EXPECT_FALSE(times.contains(QLatin1String("1970")));
        EXPECT_EQ(times.contains(QLatin1String("2024/05/01")), c.records > 0);
        EXPECT_EQ(view.valueAxis()->count() > 0, c.records > 0);
        EXPECT_EQ(view.plotLayer()->showsPoints(), c.dots);
        if (c.records == 1) {
            // A point alone is a dot, not a pixel lost in the plot, and in the middle.
            const QImage image = view.grab().toImage();
            const QPoint at = view.positionOf(0);
            int dot = 0;
            for (int dx = -3; dx <= 3; ++dx) {
                for (int dy = -3; dy <= 3; ++dy) {
                    dot += image.pixelColor(at + QPoint(dx, dy)) ==
                           PlotLayer::ColorOf(PlotLayer::Last);
                }
            }
            EXPECT_GE(dot, 5);
            const QRect plot = view.plotRect();
            EXPECT_NEAR(at.x(), InView(plot.center()).x(), plot.width() / 20.0);
        }
    }
}

// Ones around fifty and a spike of 95.00, five records to a pixel column: the readout and a
// click name the same record, the spike, wherever near its top the cursor is.
Bytes NoisySamplesWithASpike(size_t spike) {
    Bytes log;
    for (size_t i = 0; i < 4000; ++i) {
        const float v = i == spike ? 95.0f : static_cast<float>(50 + 0.65 * std::sin(i * 1.3));
        AppendSample(log, kStart + static_cast<int32_t>(i), 0, v);
    }
    return log;
}

TEST_F(LogChartViewTest, TheReadoutSnapsToTheDrawnPointThatAClickSelects) {
    const size_t spike = 2345;
    Show(LogKind::Sample, NoisySamplesWithASpike(spike));
    std::vector<qint64> clicked;
    QObject::connect(&view, &LogChartView::recordClicked,
                     [&](qint64 record) { clicked.push_back(record); });
    const QPoint top = view.positionOf(spike);
    for (QPoint offset : {QPoint(0, 0), QPoint(3, -2), QPoint(-3, 2), QPoint(2, 5)}) {
        SCOPED_TRACE(offset.x() * 100 + offset.y());
        Hover(top + offset);
        EXPECT_EQ(view.readoutRecord(), static_cast<qint64>(spike));
        EXPECT_TRUE(view.readoutText().contains(QLatin1String("Last Value 95.00")))
            << view.readoutText().toStdString();
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, top + offset);
        ASSERT_FALSE(clicked.empty());
        EXPECT_EQ(clicked.back(), static_cast<qint64>(spike));
    }
    // On the noisy line, too, a click selects the record read out.
    const QPoint line = view.positionOf(1000);
    Hover(line);
    ASSERT_GE(view.readoutRecord(), 0);
    EXPECT_NE(view.readoutRecord(), static_cast<qint64>(spike));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, line);
    EXPECT_EQ(clicked.back(), view.readoutRecord());
}

TEST_F(LogChartViewTest, TheReadoutFollowsEveryChangeOfTheView) {
    Show(LogKind::Sample, NoisySamplesWithASpike(2345));
    view.showTimes(Series().time(1000), Series().time(1100));
    const QRect plot = view.plotRect();
    const QPoint pos = InView(QPointF(plot.left() + plot.width() * 0.3, plot.center().y()));
    Hover(pos);
    ASSERT_FALSE(view.readoutText().isEmpty());
    const struct {
        const char* name;
        std::function<void()> change;
        bool moves;  // whether another record comes under the cursor
    } changes[] = {
        {"pan", [&] { QTest::keyClick(&view, Qt::Key_Right); }, true},
        {"wheel",
         [&] {
             QWheelEvent wheel(pos, view.viewport()->mapToGlobal(pos), {}, QPoint(0, -120),
                               Qt::NoButton, {}, Qt::NoScrollPhase, false);
             QApplication::sendEvent(view.viewport(), &wheel);
         },
         false},
        {"Home", [&] { QTest::keyClick(&view, Qt::Key_Home); }, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const qint64 earlier = view.readoutRecord();
        c.change();
        const QString after = view.readoutText();
        if (c.moves) {
            EXPECT_NE(view.readoutRecord(), earlier);
        }
        Hover(pos);  // what the cursor, standing there, reads
        EXPECT_EQ(after, view.readoutText());
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(view.readoutRecord(), -1);
    EXPECT_TRUE(view.readoutText().isEmpty());
}

}  // namespace
