// The chart without a window: where it puts the plot, strips and legend, what it draws of a
// log with a spike, a gap and flags, what the cursor and a click find, and how the keys and
// the wheel move the view. Painted into a plain grid of colours (GridCanvas.h).
#include "chart/LogChart.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart/ChartExport.h"
#include "chart/ChartPlot.h"
#include "datalog/LogGaps.h"
#include "tests/chart/GridCanvas.h"
#include "tests/datalog/LogFixture.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 500;
constexpr size_t kSpike = 1000;  // the record that reaches 100 while the others stay below 10

// Two hours of one-second samples less the half hour from 00:50 on (a gap), a spike, and
// flags: AL on records 100-199, Q on every record of the first hour, no P.
Bytes SpikeAndGapLog() {
    Bytes log;
    const int32_t start = LogTimeOf(2024, 5, 1, 0, 0, 0);
    for (int i = 0; i < 7200; ++i) {
        if (i >= 3000 && i < 4800) {
            continue;
        }
        uint16_t status = 0;
        if (i >= 100 && i < 200) {
            status |= 3;  // AL 3
        }
        if (i < 3600) {
            status |= 1u << 9;  // Q
        }
        const float value =
            i == static_cast<int>(kSpike) ? 100.0f : 5.0f + 4.0f * std::sin(i / 300.0f);
        AppendSample(log, start + i, status, value);
    }
    return log;
}

std::shared_ptr<const LogSeries> SeriesOf(LogKind kind, const Bytes& log) {
    return LogSeries::make(LogTable::FromBytes(kind, log.data(), log.size()));
}

class LogChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_chart.resize(kWidth, kHeight);
        m_chart.setSeries(SeriesOf(LogKind::Sample, SpikeAndGapLog()));
        ASSERT_NE(m_chart.series(), nullptr);
    }

    GridCanvas Paint() const {
        GridCanvas canvas(kWidth, kHeight);
        m_chart.paint(canvas);
        return canvas;
    }

    // The plot's columns holding a pixel of the colour, as columns of the grid.
    static std::vector<int> ColumnsWith(const GridCanvas& canvas, const ChartRect& plot,
                                        ChartColor color) {
        std::vector<int> columns;
        for (int x = static_cast<int>(plot.left); x < static_cast<int>(plot.right()); ++x) {
            if (canvas.count(color, x, static_cast<int>(plot.top), x + 1,
                             static_cast<int>(plot.bottom())) > 0) {
                columns.push_back(x);
            }
        }
        return columns;
    }

    GridMetrics m_metrics;
    LogChart m_chart{m_metrics};
};

TEST_F(LogChartTest, LaysOutPlotStripsAxesAndLegendWithoutOverlap) {
    const ChartRect plot = m_chart.plotRect();
    EXPECT_GT(plot.left, 0);
    EXPECT_LE(plot.right(), kWidth);
    EXPECT_GT(plot.height, kHeight / 2);
    // A row for the marks and for each flag the log has, below the plot, in order.
    const ChartRect marks = m_chart.stripRect(ChartSeries::Marks);
    const ChartRect alarm = m_chart.stripRect(ChartSeries::Alarm);
    const ChartRect quality = m_chart.stripRect(ChartSeries::Quality);
    EXPECT_GT(marks.height, 0);
    EXPECT_GE(marks.top, plot.bottom());
    EXPECT_GE(alarm.top, marks.bottom());
    EXPECT_GE(quality.top, alarm.bottom());
    EXPECT_EQ(m_chart.stripRect(ChartSeries::P).height, 0) << "no record has P";
    // The legend: the sample log's series only, in one row, apart, inside the chart.
    EXPECT_EQ(m_chart.legendRect(ChartSeries::Band).width, 0);
    EXPECT_EQ(m_chart.legendRect(ChartSeries::Average).width, 0);
    double right = 0;
    for (ChartSeries s :
         {ChartSeries::Last, ChartSeries::Marks, ChartSeries::Alarm, ChartSeries::Quality}) {
        const ChartRect entry = m_chart.legendRect(s);
        EXPECT_GT(entry.width, 0);
        EXPECT_GT(entry.left, right);
        EXPECT_GE(entry.top, quality.bottom());
        EXPECT_LE(entry.bottom(), kHeight);
        right = entry.right();
    }
    EXPECT_LE(right, kWidth);
    // Time labels under the strips; value labels left of the plot.
    const GridCanvas canvas = Paint();
    for (const GridCanvas::Text& t : canvas.texts()) {
        const bool time =
            !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])) &&
            (t.text.find(':') != std::string::npos || t.text.find('/') != std::string::npos);
        if (time) {
            EXPECT_GE(t.at.y, quality.bottom()) << t.text;
        }
    }
    EXPECT_TRUE(canvas.hasText("2024/05/01"));
}

TEST_F(LogChartTest, DrawsTheSpikeHighAndLeavesTheGapBlank) {
    const GridCanvas canvas = Paint();
    const ChartRect plot = m_chart.plotRect();
    const ChartColor last = ChartPlot::colorOf(ChartSeries::Last);
    // The spike's column reaches the plot's top tenth; no other does.
    const std::optional<ChartPoint> spike = m_chart.pointOf(kSpike);
    ASSERT_TRUE(spike);
    const int spikeColumn = static_cast<int>(spike->x);
    EXPECT_LT(spike->y, plot.top + plot.height / 10);
    const int top = static_cast<int>(plot.top);
    const int tenth = top + static_cast<int>(plot.height / 10);
    for (int x = static_cast<int>(plot.left); x < static_cast<int>(plot.right()); ++x) {
        const int high = canvas.count(last, x, top, x + 1, tenth);
        if (std::abs(x - spikeColumn) > 1) {
            EXPECT_EQ(high, 0) << "column " << x;
        }
    }
    EXPECT_GT(canvas.count(last, spikeColumn, top, spikeColumn + 1, tenth), 0);
    // The gap (00:50 to 01:20) is blank between its edges.
    const double span = m_chart.visibleTo() - m_chart.visibleFrom();
    const double gapFrom = m_chart.series()->time(2999) + 1;
    const double gapTo = m_chart.series()->time(3000);
    const int gapLeft =
        static_cast<int>(plot.left + (gapFrom - m_chart.visibleFrom()) / span * plot.width) + 2;
    const int gapRight =
        static_cast<int>(plot.left + (gapTo - m_chart.visibleFrom()) / span * plot.width) - 2;
    ASSERT_GT(gapRight - gapLeft, 20);
    EXPECT_EQ(canvas.count(last, gapLeft, top, gapRight, static_cast<int>(plot.bottom())), 0);
    // Around the gap the line is drawn in every column.
    const std::vector<int> drawn = ColumnsWith(canvas, plot, last);
    EXPECT_GT(drawn.size(), static_cast<size_t>(plot.width) * 6 / 10);
}

TEST_F(LogChartTest, FlagStripsShowWhereTheFlaggedRecordsAre) {
    const GridCanvas canvas = Paint();
    auto painted = [&](ChartSeries strip, double fromTime, double toTime) {
        const ChartRect row = m_chart.stripRect(strip);
        const double span = m_chart.visibleTo() - m_chart.visibleFrom();
        const int left =
            static_cast<int>(row.left + (fromTime - m_chart.visibleFrom()) / span * row.width);
        const int right =
            static_cast<int>(row.left + (toTime - m_chart.visibleFrom()) / span * row.width);
        return canvas.count(ChartPlot::colorOf(strip), left, static_cast<int>(row.top), right,
                            static_cast<int>(row.bottom()));
    };
    const LogSeries& s = *m_chart.series();
    // Q on every record of the first hour: tinted over it, nothing after.
    EXPECT_GT(painted(ChartSeries::Quality, s.time(10), s.time(2900)), 200);
    EXPECT_EQ(painted(ChartSeries::Quality, s.time(3000) + 60, s.time(s.size() - 1)), 0);
    // AL only on records 100-199.
    EXPECT_GT(painted(ChartSeries::Alarm, s.time(100), s.time(199)), 0);
    EXPECT_EQ(painted(ChartSeries::Alarm, s.time(400), s.time(s.size() - 1)), 0);
    // Hidden from its legend entry: the strip keeps its row, empty.
    m_chart.setSeriesShown(ChartSeries::Quality, false);
    const GridCanvas hidden = Paint();
    const ChartRect row = m_chart.stripRect(ChartSeries::Quality);
    EXPECT_EQ(hidden.count(ChartPlot::colorOf(ChartSeries::Quality), static_cast<int>(row.left),
                           static_cast<int>(row.top), static_cast<int>(row.right()),
                           static_cast<int>(row.bottom())),
              0);
}

TEST_F(LogChartTest, TheCursorReadsOutThePointAndAClickPicksItsRecord) {
    const ChartPoint spike = *m_chart.pointOf(kSpike);
    m_chart.mouseMove({spike.x + 2, spike.y + 1}, 0);
    ASSERT_EQ(m_chart.readoutRecord(), kSpike);
    EXPECT_NE(m_chart.readoutText().find("2024/05/01 00:16:40"), std::string::npos)
        << m_chart.readoutText();
    EXPECT_NE(m_chart.readoutText().find("Last Value 100"), std::string::npos);
    // The box covers neither the point nor the line near it.
    const ChartRect box = m_chart.readoutRect();
    EXPECT_FALSE(box.contains(spike));
    GridCanvas picture(kWidth, m_chart.pictureHeight());
    picture.translate(0, -(m_chart.pictureHeight() - kHeight));
    m_chart.paintPicture(picture, "");
    const ChartColor last = ChartPlot::colorOf(ChartSeries::Last);
    const int shift = m_chart.pictureHeight() - kHeight;
    EXPECT_EQ(picture.count(last, static_cast<int>(box.left), static_cast<int>(box.top) + shift,
                            static_cast<int>(box.right()), static_cast<int>(box.bottom()) + shift),
              0);
    // Painted with the cursor: the dashed line and the box's texts.
    const GridCanvas canvas = Paint();
    EXPECT_GT(canvas.dashedLines(), 0);
    EXPECT_TRUE(canvas.hasText("Last Value 100"));

    // A press and release on the point is a click on its record; far from every point, none.
    EXPECT_TRUE(m_chart.mousePress(ChartButton::Left, spike, 0));
    EXPECT_EQ(m_chart.mouseRelease(ChartButton::Left, spike, 0),
              m_chart.series()->fileIndex(kSpike));
    const ChartRect plot = m_chart.plotRect();
    const ChartPoint empty{spike.x, plot.top + plot.height * 0.4};
    m_chart.mousePress(ChartButton::Left, empty, 0);
    EXPECT_EQ(m_chart.mouseRelease(ChartButton::Left, empty, 0), std::nullopt);
    // The right button is the window's menu.
    EXPECT_FALSE(m_chart.mousePress(ChartButton::Right, spike, 0));
    m_chart.mouseLeave();
    EXPECT_EQ(m_chart.readoutRecord(), std::nullopt);
}

TEST_F(LogChartTest, TheListsRecordIsHighlightedAndBroughtIntoView) {
    m_chart.showRecord(kSpike);
    const GridCanvas canvas = Paint();
    const ChartPoint spike = *m_chart.pointOf(kSpike);
    const ChartColor ring = ChartPlot::highlightColor();
    EXPECT_GT(canvas.count(ring, static_cast<int>(spike.x) - 8, static_cast<int>(spike.y) - 8,
                           static_cast<int>(spike.x) + 9, static_cast<int>(spike.y) + 9),
              10);
    // Zoomed in elsewhere, the record comes into view at the same span.
    const LogSeries& s = *m_chart.series();
    m_chart.showTimes(s.time(5000), s.time(5300));
    const double span = m_chart.visibleTo() - m_chart.visibleFrom();
    m_chart.showRecord(kSpike);
    EXPECT_DOUBLE_EQ(m_chart.visibleTo() - m_chart.visibleFrom(), span);
    EXPECT_LE(m_chart.visibleFrom(), s.time(kSpike));
    EXPECT_GT(m_chart.visibleTo(), s.time(kSpike));
    EXPECT_EQ(m_chart.highlight(), kSpike);
}

TEST_F(LogChartTest, KeysAndTheWheelZoomAndPan) {
    const double from = m_chart.visibleFrom();
    const double to = m_chart.visibleTo();
    const double span = to - from;
    struct Step {
        const char* name;
        ChartKey key;
        double spanAfter;  // as a share of the whole
    };
    const Step steps[] = {
        {"plus zooms in", ChartKey::ZoomIn, 0.5},      {"page up too", ChartKey::PageUp, 0.25},
        {"minus zooms out", ChartKey::ZoomOut, 0.5},   {"page down too", ChartKey::PageDown, 1},
        {"not past everything", ChartKey::ZoomOut, 1},
    };
    for (const Step& step : steps) {
        m_chart.key(step.key, 0);
        EXPECT_NEAR(m_chart.visibleTo() - m_chart.visibleFrom(), span * step.spanAfter, 1e-6)
            << step.name;
        EXPECT_GE(m_chart.visibleFrom(), from) << step.name;
        EXPECT_LE(m_chart.visibleTo(), to) << step.name;
    }
    // Zoomed in with a record highlighted, the zoom keeps it in view.
    m_chart.showRecord(5000);
    for (int i = 0; i < 6; ++i) {
        m_chart.key(ChartKey::ZoomIn, 0);
    }
    const double time = m_chart.series()->time(5000);
    EXPECT_LE(m_chart.visibleFrom(), time);
    EXPECT_GT(m_chart.visibleTo(), time);
    EXPECT_GE(m_chart.visibleTo() - m_chart.visibleFrom(), 10) << "ten seconds at the deepest";
    // The arrows pan a tenth; Home shows everything again.
    const double before = m_chart.visibleFrom();
    m_chart.key(ChartKey::Left, 0);
    EXPECT_NEAR(m_chart.visibleFrom(), before - (m_chart.visibleTo() - m_chart.visibleFrom()) / 10,
                1e-6);
    m_chart.key(ChartKey::Home, 0);
    EXPECT_DOUBLE_EQ(m_chart.visibleFrom(), from);
    EXPECT_DOUBLE_EQ(m_chart.visibleTo(), to);
    // A notch of the wheel zooms around the cursor's time.
    const ChartRect plot = m_chart.plotRect();
    const ChartPoint at{plot.left + plot.width / 4, plot.top + 10};
    const double anchor = from + span / 4;
    m_chart.wheel(at, 1, kChartControl);
    EXPECT_LT(m_chart.visibleTo() - m_chart.visibleFrom(), span);
    EXPECT_NEAR((anchor - m_chart.visibleFrom()) / (m_chart.visibleTo() - m_chart.visibleFrom()),
                0.25, 0.01);
}

TEST_F(LogChartTest, ADragZoomsTheTimesAndWithShiftTheValues) {
    const ChartRect plot = m_chart.plotRect();
    const ChartPoint from{plot.left + plot.width * 0.25, plot.top + plot.height * 0.25};
    const ChartPoint to{plot.left + plot.width * 0.5, plot.top + plot.height * 0.75};
    const double span = m_chart.visibleTo() - m_chart.visibleFrom();
    const double start = m_chart.visibleFrom();
    ASSERT_TRUE(m_chart.mousePress(ChartButton::Left, from, 0));
    m_chart.mouseMove(to, 0);
    EXPECT_DOUBLE_EQ(m_chart.rubberBand().height, plot.height) << "times only: the full height";
    EXPECT_EQ(m_chart.mouseRelease(ChartButton::Left, to, 0), std::nullopt);
    EXPECT_NEAR(m_chart.visibleFrom(), start + span * 0.25, span * 0.01);
    EXPECT_NEAR(m_chart.visibleTo(), start + span * 0.5, span * 0.01);
    EXPECT_EQ(m_chart.rubberBand().width, 0);

    const double high = m_chart.valueHigh();
    const double low = m_chart.valueLow();
    m_chart.mousePress(ChartButton::Left, from, kChartShift);
    m_chart.mouseMove(to, kChartShift);
    m_chart.mouseRelease(ChartButton::Left, to, kChartShift);
    EXPECT_NEAR(m_chart.valueHigh(), high - (high - low) * 0.25, (high - low) * 0.02);
    EXPECT_NEAR(m_chart.valueLow(), high - (high - low) * 0.75, (high - low) * 0.02);
}

TEST_F(LogChartTest, ALegendClickHidesItsSeriesAndTheValuesFitWhatIsShown) {
    const ChartRect entry = m_chart.legendRect(ChartSeries::Last);
    const ChartPoint at{entry.left + 2, entry.top + entry.height / 2};
    EXPECT_TRUE(m_chart.mousePress(ChartButton::Left, at, 0));
    m_chart.mouseRelease(ChartButton::Left, at, 0);
    EXPECT_FALSE(m_chart.isSeriesShown(ChartSeries::Last));
    const GridCanvas canvas = Paint();
    const ChartRect plot = m_chart.plotRect();
    EXPECT_EQ(canvas.count(ChartPlot::colorOf(ChartSeries::Last), static_cast<int>(plot.left),
                           static_cast<int>(plot.top), static_cast<int>(plot.right()),
                           static_cast<int>(plot.bottom())),
              0);
    m_chart.mouseDoubleClick(ChartButton::Left, at);  // a quick second click toggles, no reset
    m_chart.mousePress(ChartButton::Left, at, 0);
    EXPECT_TRUE(m_chart.isSeriesShown(ChartSeries::Last));
}

TEST_F(LogChartTest, APictureHasATitleLineAndNoCursor) {
    const ChartPoint spike = *m_chart.pointOf(kSpike);
    m_chart.mouseMove(spike, 0);
    ASSERT_TRUE(m_chart.readoutRecord());
    const std::string title = m_chart.pictureTitle("/logs/station 7/DAY.DAT");
    EXPECT_EQ(title, "DAY.DAT    2024/05/01 00:00:00 – 2024/05/01 01:59:59");
    EXPECT_EQ(m_chart.pictureTitle("C:\\logs\\MIN.DAT").substr(0, 7), "MIN.DAT");
    GridCanvas picture(kWidth, m_chart.pictureHeight());
    m_chart.paintPicture(picture, title);
    EXPECT_GT(m_chart.pictureHeight(), kHeight);
    EXPECT_EQ(picture.dashedLines(), 0);
    EXPECT_FALSE(picture.hasText("Last Value 100"));
    ASSERT_FALSE(picture.texts().empty());
    const auto titleText = std::find_if(picture.texts().begin(), picture.texts().end(),
                                        [&](const GridCanvas::Text& t) { return t.text == title; });
    ASSERT_NE(titleText, picture.texts().end());
    EXPECT_EQ(titleText->font, ChartFont::Title);
    // Everything else lies below the title line.
    for (const GridCanvas::Text& t : picture.texts()) {
        if (t.text != title) {
            EXPECT_GE(t.at.y, m_chart.pictureHeight() - kHeight) << t.text;
        }
    }
}

TEST(LogChartEdgesTest, EmptyAndSingleRecordLogsSaySo) {
    GridMetrics metrics;
    LogChart chart(metrics);
    chart.resize(kWidth, kHeight);
    Bytes one;
    AppendSummary(one, LogTimeOf(2024, 5, 1, 0, 0, 0), 0, 1, 2, 0, 1);
    const struct {
        const char* name;
        Bytes log;
        const char* note;
    } cases[] = {{"empty", {}, "沒有記錄"}, {"one record", one, "只有一筆記錄"}};
    for (const auto& c : cases) {
        chart.setSeries(SeriesOf(LogKind::Day, c.log));
        GridCanvas canvas(kWidth, kHeight);
        chart.paint(canvas);
        EXPECT_TRUE(canvas.hasText(c.note)) << c.name;
        chart.mouseMove({chart.plotRect().left + 10, chart.plotRect().top + 10}, 0);
        chart.key(ChartKey::ZoomIn, 0);
        chart.key(ChartKey::PageDown, 0);
        EXPECT_GE(chart.visibleTo() - chart.visibleFrom(), 10) << c.name;
    }
    // A summary log has a band and an average in its legend.
    EXPECT_GT(chart.legendRect(ChartSeries::Band).width, 0);
    EXPECT_GT(chart.legendRect(ChartSeries::Average).width, 0);
    // Tiny sizes lay out without a negative plot.
    chart.resize(10, 10);
    EXPECT_GE(chart.plotRect().width, 1);
    EXPECT_GE(chart.plotRect().height, 1);
    GridCanvas tiny(10, 10);
    chart.paint(tiny);
}

TEST(ChartExportTest, ProposedNamesCarryTheLogAndTheRangeShown) {
    const double from = LogCalendarSeconds(LogTimeOf(2024, 5, 1, 9, 30, 0));
    const double to = from + 3600;
    const struct {
        const char* path;
        const char* picture;
        const char* exported;
    } cases[] = {
        {"/logs/station 7/DAY.DAT", "/logs/station 7/DAY.png",
         "/logs/station 7/DAY_20240501-093000_20240501-102959.csv"},
        {"C:\\logs\\MIN.DAT", "C:\\logs\\MIN.png",
         "C:\\logs\\MIN_20240501-093000_20240501-102959.csv"},
        {"noext", "noext.png", "noext_20240501-093000_20240501-102959.csv"},
        {"/a.b/.hidden", "/a.b/.hidden.png", "/a.b/.hidden_20240501-093000_20240501-102959.csv"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(proposedPictureName(c.path, "png"), c.picture) << c.path;
        EXPECT_EQ(proposedExportName(c.path, from, to), c.exported) << c.path;
    }
    EXPECT_EQ(chartText("無法匯出記錄到 %1：%2。", {"a.csv", "磁碟已滿"}),
              "無法匯出記錄到 a.csv：磁碟已滿。");
    setChartReasonText(nullptr);
    EXPECT_EQ(chartExportFailureText("x.csv", 28), "無法匯出記錄到 x.csv：系統錯誤 28。");
}

}  // namespace

namespace {

// Before its first log a chart still lays out, paints and takes input.
TEST(LogChartEdgesTest, AChartWithoutALogPaintsAndTakesInput) {
    GridMetrics metrics;
    LogChart chart(metrics);
    chart.resize(kWidth, kHeight);
    GridCanvas canvas(kWidth, kHeight);
    chart.paint(canvas);
    GridCanvas picture(kWidth, chart.pictureHeight());
    chart.paintPicture(picture, "title");
    const ChartPoint middle{kWidth / 2.0, kHeight / 2.0};
    chart.mouseMove(middle, 0);
    EXPECT_FALSE(chart.mousePress(ChartButton::Right, middle, 0));
    chart.mousePress(ChartButton::Left, middle, 0);
    EXPECT_EQ(chart.mouseRelease(ChartButton::Left, middle, 0), std::nullopt);
    chart.key(ChartKey::ZoomIn, 0);
    chart.wheel(middle, 2, 0);
    chart.showRecord(0);
    EXPECT_EQ(chart.highlight(), std::nullopt);
    EXPECT_EQ(chart.readoutRecord(), std::nullopt);
    chart.textsChanged();
}

}  // namespace
