// The chart's widget, offscreen, as the user drives it: marks that never cover the lines,
// values fitted to the series the legend shows, a lone record drawn as a dot, a readout
// that snaps to the drawn point a click selects and follows every change of the view, the
// keys and the wheel, and a repaint whenever, and only when, what the chart draws changed.
#include "chart/qt/ChartWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <cmath>
#include <set>

#include "chart/ChartPlot.h"
#include "datalog/LogGaps.h"
#include "tests/chart/qt/ChartProbe.h"
#include "tests/datalog/LogFixture.h"

namespace {

using chartprobe::ColumnHas;
using chartprobe::CountAround;
using chartprobe::Is;
using chartprobe::PixelOf;
using chartprobe::Screen;

const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

class ChartWidgetTest : public ::testing::Test {
protected:
    void Show(LogKind kind, const Bytes& log) {
        widget.chart().setSeries(
            LogSeries::make(LogTable::FromBytes(kind, log.data(), log.size())));
        widget.resize(900, 600);
        widget.show();
        QApplication::processEvents();
    }
    LogChart& Chart() { return widget.chart(); }
    const LogSeries& Series() { return *widget.chart().series(); }
    QPoint PointOf(size_t position) {
        const std::optional<ChartPoint> at = Chart().pointOf(position);
        EXPECT_TRUE(at.has_value());
        return at ? PixelOf(*at) : QPoint();
    }
    QPoint InPlot(double across, double down) {
        const ChartRect plot = Chart().plotRect();
        return PixelOf({plot.left + across * plot.width, plot.top + down * plot.height});
    }
    // The pixels of a colour in the plot.
    std::set<std::pair<int, int>> PixelsOf(ChartColor color) {
        const QImage image = Screen(widget);
        const ChartRect plot = Chart().plotRect();
        std::set<std::pair<int, int>> pixels;
        for (int y = static_cast<int>(plot.top); y < plot.bottom(); ++y) {
            for (int x = static_cast<int>(plot.left); x < plot.right(); ++x) {
                if (Is(image, QPoint(x, y), color)) {
                    pixels.insert({x, y});
                }
            }
        }
        return pixels;
    }
    int ColumnOf(size_t position) {
        const ChartRect plot = Chart().plotRect();
        return static_cast<int>(plot.left + ColumnScale{Chart().visibleFrom(), Chart().visibleTo(),
                                                        static_cast<int>(plot.width)}
                                                .columnOf(Series().time(position)));
    }
    void Hover(QPoint pos) { QTest::mouseMove(&widget, pos); }
    void ClickLegend(ChartSeries series) {
        const ChartRect entry = Chart().legendRect(series);
        ASSERT_GT(entry.width, 0);
        QTest::mouseClick(&widget, Qt::LeftButton, {},
                          PixelOf({entry.left + entry.width / 2, entry.top + entry.height / 2}));
    }

    ChartWidget widget;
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

TEST_F(ChartWidgetTest, MarksNeverCoverTheLineAtAnyDensity) {
    const struct {
        const char* name;
        std::function<bool(size_t)> marked;
        bool rings;
    } cases[] = {
        {"2 % of twenty thousand records marked", [](size_t i) { return i % 50 == 25; }, false},
        {"a few, the last record among them",
         [](size_t i) { return i == 700 || i == 1500 || i == 2999; }, true},
    };
    const ChartColor last = ChartPlot::colorOf(ChartSeries::Last);
    const ChartColor red = ChartPlot::colorOf(ChartSeries::Marks);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(LogKind::Minute, MinuteLogMarkedAt(c.rings ? 3000 : 20000, c.marked));
        ASSERT_FALSE(Series().marks().empty());
        Chart().setSeriesShown(ChartSeries::Marks, false);
        const auto bare = PixelsOf(last);
        ASSERT_FALSE(bare.empty());
        Chart().setSeriesShown(ChartSeries::Marks, true);
        EXPECT_EQ(PixelsOf(last), bare) << "the line keeps every pixel under the marks";

        // Each mark's column shows in the marks' strip.
        const QImage image = Screen(widget);
        const ChartRect strip = Chart().stripRect(ChartSeries::Marks);
        ASSERT_GT(strip.height, 0);
        for (uint32_t p : Series().marks()) {
            EXPECT_TRUE(ColumnHas(image, ColumnOf(p), static_cast<int>(strip.top),
                                  static_cast<int>(strip.bottom()), red))
                << "mark at " << p;
        }
        if (c.rings) {
            // The last record's ring is drawn whole, past the plot's right edge.
            const QPoint ring = PointOf(Series().size() - 1);
            const int past = static_cast<int>(Chart().plotRect().right()) + 2;
            EXPECT_GT(CountAround(image, QPoint(past, ring.y()), 6, red) +
                          CountAround(image, QPoint(past + 1, ring.y()), 6, red),
                      0)
                << "the last ring is not cut at the plot's edge";
        } else {
            const QPoint middle = PointOf(Series().marks()[Series().marks().size() / 2]);
            EXPECT_EQ(CountAround(image, middle, 6, red), 0) << "no rings among so many marks";
        }
    }
}

TEST_F(ChartWidgetTest, ValuesFitTheSeriesTheLegendShows) {
    Bytes log;
    for (int m = 0; m < 100; ++m) {
        const float v = static_cast<float>(m % 10);
        AppendSummary(log, kStart + m * 60, 0, v, v + 50, v - 1, v);
    }
    Show(LogKind::Minute, log);
    EXPECT_GE(Chart().valueHigh(), 59);
    ClickLegend(ChartSeries::Band);
    EXPECT_FALSE(Chart().isSeriesShown(ChartSeries::Band));
    EXPECT_LT(Chart().valueHigh(), 15) << "the band's highs no longer count";
    EXPECT_LT(Chart().valueLow(), 0);
    EXPECT_GT(Chart().valueLow(), -2);
    ClickLegend(ChartSeries::Band);
    EXPECT_GE(Chart().valueHigh(), 59);
}

// A point alone is a dot, not a pixel lost in the plot, and in the middle.
TEST_F(ChartWidgetTest, ALoneRecordIsADotInTheMiddle) {
    Bytes log;
    AppendSummary(log, kStart, 0, 5, 6, 4, 5);
    Show(LogKind::Minute, log);
    const QPoint at = PointOf(0);
    EXPECT_GE(CountAround(Screen(widget), at, 3, ChartPlot::colorOf(ChartSeries::Last)), 5);
    const ChartRect plot = Chart().plotRect();
    EXPECT_NEAR(at.x(), plot.left + plot.width / 2, plot.width / 20);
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

TEST_F(ChartWidgetTest, TheReadoutSnapsToTheDrawnPointThatAClickSelects) {
    const size_t spike = 2345;
    Show(LogKind::Sample, NoisySamplesWithASpike(spike));
    std::vector<qint64> clicked;
    QObject::connect(&widget, &ChartWidget::recordClicked,
                     [&](qint64 record) { clicked.push_back(record); });
    const QPoint top = PointOf(spike);
    for (QPoint offset : {QPoint(0, 0), QPoint(3, -2), QPoint(-3, 2), QPoint(2, 5)}) {
        SCOPED_TRACE(offset.x() * 100 + offset.y());
        Hover(top + offset);
        EXPECT_EQ(Chart().readoutRecord(), std::optional<size_t>(spike));
        EXPECT_NE(Chart().readoutText().find("Last Value 95.00"), std::string::npos)
            << Chart().readoutText();
        QTest::mouseClick(&widget, Qt::LeftButton, {}, top + offset);
        ASSERT_FALSE(clicked.empty());
        EXPECT_EQ(clicked.back(), static_cast<qint64>(spike));
    }
    // The readout is painted where the chart says it is.
    const ChartRect box = Chart().readoutRect();
    ASSERT_GT(box.width, 0);
    const QImage image = Screen(widget);
    EXPECT_TRUE(
        Is(image, PixelOf({box.left + box.width / 2, box.top + 0.5}), ChartColor{170, 170, 170}))
        << "the readout's border";
    // On the noisy line, too, a click selects the record read out.
    const QPoint line = PointOf(1000);
    Hover(line);
    ASSERT_TRUE(Chart().readoutRecord().has_value());
    EXPECT_NE(Chart().readoutRecord(), std::optional<size_t>(spike));
    QTest::mouseClick(&widget, Qt::LeftButton, {}, line);
    EXPECT_EQ(clicked.back(), static_cast<qint64>(*Chart().readoutRecord()));
}

TEST_F(ChartWidgetTest, TheReadoutFollowsEveryChangeOfTheView) {
    Show(LogKind::Sample, NoisySamplesWithASpike(2345));
    Chart().showTimes(Series().time(1000), Series().time(1100));
    const QPoint pos = InPlot(0.3, 0.5);
    Hover(pos);
    ASSERT_FALSE(Chart().readoutText().empty());
    const struct {
        const char* name;
        std::function<void()> change;
        bool moves;  // whether another record comes under the cursor
    } changes[] = {
        {"pan", [&] { QTest::keyClick(&widget, Qt::Key_Right); }, true},
        {"wheel",
         [&] {
             QWheelEvent wheel(pos, widget.mapToGlobal(pos), {}, QPoint(0, -120), Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&widget, &wheel);
         },
         false},
        {"Home", [&] { QTest::keyClick(&widget, Qt::Key_Home); }, true},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        const std::optional<size_t> earlier = Chart().readoutRecord();
        c.change();
        const std::string after = Chart().readoutText();
        if (c.moves) {
            EXPECT_NE(Chart().readoutRecord(), earlier);
        }
        Hover(pos + QPoint(1, 0));  // what the cursor, standing there, reads
        Hover(pos);
        EXPECT_EQ(after, Chart().readoutText());
    }
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
    EXPECT_FALSE(Chart().readoutRecord().has_value());
    EXPECT_TRUE(Chart().readoutText().empty());
}

// Each key and turn of the wheel reaches the chart as the chart's own; what is not the
// chart's goes on to the window (Escape closes it there).
TEST_F(ChartWidgetTest, KeysAndTheWheelMoveTheView) {
    Show(LogKind::Sample, NoisySamplesWithASpike(2345));
    const double fullSpan = Chart().visibleTo() - Chart().visibleFrom();
    const double middle = Chart().visibleFrom() + fullSpan / 2;
    enum Effect { Narrower, Wider, Later, Earlier, Higher, Lower };
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        Effect effect;
    } keys[] = {
        {"+", Qt::Key_Plus, Qt::NoModifier, Narrower},
        {"= (+ without Shift)", Qt::Key_Equal, Qt::NoModifier, Narrower},
        {"the keypad's +", Qt::Key_Plus, Qt::KeypadModifier, Narrower},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, Narrower},
        {"-", Qt::Key_Minus, Qt::NoModifier, Wider},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, Wider},
        {"Right", Qt::Key_Right, Qt::NoModifier, Later},
        {"Left", Qt::Key_Left, Qt::NoModifier, Earlier},
        {"Up", Qt::Key_Up, Qt::NoModifier, Higher},
        {"Down", Qt::Key_Down, Qt::NoModifier, Lower},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.name);
        // From the middle of the log at a quarter of it, so that every way is open.
        QTest::keyClick(&widget, Qt::Key_Home);
        Chart().showTimes(middle - fullSpan / 8, middle + fullSpan / 8);
        const double from = Chart().visibleFrom(), to = Chart().visibleTo();
        const double low = Chart().valueLow();
        QTest::keyClick(&widget, static_cast<Qt::Key>(k.key), k.modifiers);
        const double span = Chart().visibleTo() - Chart().visibleFrom();
        switch (k.effect) {
            case Narrower:
                EXPECT_LT(span, to - from);
                break;
            case Wider:
                EXPECT_GT(span, to - from);
                break;
            case Later:
                EXPECT_GT(Chart().visibleFrom(), from);
                break;
            case Earlier:
                EXPECT_LT(Chart().visibleFrom(), from);
                break;
            case Higher:
                EXPECT_GT(Chart().valueLow(), low);
                break;
            case Lower:
                EXPECT_LT(Chart().valueLow(), low);
                break;
        }
    }
    QTest::keyClick(&widget, Qt::Key_Home);
    const QPoint at = InPlot(0.5, 0.5);
    for (Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ControlModifier}) {
        const double span = Chart().visibleTo() - Chart().visibleFrom();
        QWheelEvent wheel(at, widget.mapToGlobal(at), {}, QPoint(0, 240), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&widget, &wheel);
        EXPECT_NEAR(Chart().visibleTo() - Chart().visibleFrom(), span * 0.64, span * 0.01)
            << "two notches";
    }

    QWidget parent;
    ChartWidget child(&parent);
    struct EscapeSeen : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || (event->type() == QEvent::KeyPress &&
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape);
            return false;
        }
    } filter;
    parent.installEventFilter(&filter);
    QTest::keyClick(&child, Qt::Key_Escape);
    EXPECT_TRUE(filter.seen) << "Escape goes on to the window";
}

// The widget paints when what the chart draws changes, and not for what changes nothing.
TEST_F(ChartWidgetTest, RepaintsWhenTheChartChangedAndOnlyThen) {
    Show(LogKind::Sample, NoisySamplesWithASpike(2345));
    PaintCounter counter;
    widget.installEventFilter(&counter);
    auto paintsAfter = [&](const std::function<void()>& act) {
        QApplication::processEvents();
        counter.paints = 0;
        act();
        QApplication::processEvents();
        return counter.paints;
    };
    EXPECT_GT(paintsAfter([&] { QTest::keyClick(&widget, Qt::Key_Plus); }), 0);
    EXPECT_GT(paintsAfter([&] { Hover(InPlot(0.4, 0.5)); }), 0) << "the readout moved";
    EXPECT_EQ(paintsAfter([&] { QTest::keyClick(&widget, Qt::Key_F3); }), 0);
    EXPECT_EQ(paintsAfter([] {}), 0);
    // A change made from outside shows once the widget is told to look.
    EXPECT_GT(paintsAfter([&] {
                  Chart().resetView();
                  widget.updateIfChanged();
              }),
              0);
    // The chart takes the widget's size.
    widget.resize(640, 420);
    QApplication::processEvents();
    EXPECT_EQ(Chart().width(), 640);
    EXPECT_EQ(Chart().height(), 420);
}

}  // namespace
