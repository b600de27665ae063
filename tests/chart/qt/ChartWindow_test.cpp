// The chart window with real widgets, offscreen: opened once per owner on the table the list
// holds and brought back, following the list's next table, explored with the mouse and keys,
// a click on a point reporting its record's index in the table, the list's current record
// shown, the picture saved and copied with its title line and without the cursor, the
// visible records exported as the companion lists them; and a log no list holds read by its
// path.
#include "chart/qt/ChartWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>

#include "chart/ChartExport.h"
#include "chart/ChartLauncher.h"
#include "chart/ChartPlot.h"
#include "chart/qt/ChartWidget.h"
#include "datalog/ListingWriter.h"
#include "datalog/LogGaps.h"
#include "tests/chart/CompanionCsv.h"
#include "tests/chart/qt/ChartProbe.h"
#include "tests/datalog/LogFixture.h"

namespace {

using chartprobe::ColumnHas;
using chartprobe::CountAround;
using chartprobe::PixelOf;
using chartprobe::Screen;

const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);

// Minutes 0 to 29 and 40 to 59 with a slow rise, a spike at minute 50, and the record of
// minute 10 written last in the file (so file rows and time order differ).
Bytes MinuteLog() {
    Bytes log;
    for (int m = 0; m < 60; ++m) {
        if ((m >= 30 && m < 40) || m == 10) {
            continue;
        }
        const float v = m == 50 ? 100.0f : static_cast<float>(m % 7);
        AppendSummary(log, kStart + m * 60, 0, v, v + 1, v - 1, v);
    }
    AppendSummary(log, kStart + 10 * 60 + 5, 0, 3.0f, 4.0f, 2.0f, 3.0f);  // off its minute
    return log;
}

ChartWindow* ChartOf(const std::string& path) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* chart = qobject_cast<ChartWindow*>(w);
        if (chart && chart->isVisible() && chart->path() == QString::fromStdString(path)) {
            return chart;
        }
    }
    return nullptr;
}

std::shared_ptr<const LogTable> Table(LogKind kind, const Bytes& log) {
    return LogTable::FromBytes(kind, log.data(), log.size());
}

// Closed windows are deleted later, and their tables with them.
void DeleteClosedWindows() {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QPoint Within(const ChartRect& r, double across, double down = 0.5) {
    return PixelOf({r.left + across * r.width, r.top + down * r.height});
}

class ChartWindowTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloseLogChart(this);
        CloseLogChart(&other);
        DeleteClosedWindows();
    }

    // Opens this owner's chart of the minute log's table, at a size to click in.
    ChartWidget* OpenMinuteChart() {
        EXPECT_TRUE(ShowLogChart(this, path.c_str(), Table(LogKind::Minute, MinuteLog()), onClick));
        ChartWindow* window = ChartOf(path);
        EXPECT_NE(window, nullptr);
        window->resize(900, 600);
        QApplication::processEvents();
        return window->widget();
    }
    // Where the record at a position is drawn.
    static QPoint PointOf(const ChartWidget* widget, size_t position) {
        const std::optional<ChartPoint> at = widget->chart().pointOf(position);
        EXPECT_TRUE(at.has_value());
        return at ? PixelOf(*at) : QPoint();
    }

    TempDir dir;
    std::string path = dir.Path("log_M.dat");
    int other = 0;
    std::vector<int64_t> clicked;
    std::function<void(int64_t)> onClick = [this](int64_t row) { clicked.push_back(row); };
};

// The listed table is drawn as it is: nothing is read from the path, which only names it.
TEST_F(ChartWindowTest, ShowsExactlyTheTableItWasGivenAndKeepsItAsLongAsItShowsIt) {
    const std::string listed = dir.Path("never_written_M.dat");
    auto table = Table(LogKind::Minute, MinuteLog());
    const std::weak_ptr<const LogTable> held = table;
    ASSERT_TRUE(ShowLogChart(this, listed.c_str(), table, onClick));
    ChartWindow* window = ChartOf(listed);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(listed) + QString::fromUtf8(" - 圖表"));
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->table(), table);
    LogChart& chart = window->widget()->chart();
    const LogSeries* series = chart.series();
    EXPECT_EQ(series->size(), 50u);

    // The list lets go of the table at its next Browse: the chart still draws it.
    table.reset();
    EXPECT_FALSE(held.expired());
    window->resize(800, 500);
    QApplication::processEvents();
    EXPECT_EQ(chart.width(), window->widget()->width()) << "the chart takes the widget's size";
    const QImage screen = Screen(*window->widget());
    EXPECT_TRUE(ColumnHas(screen, PointOf(window->widget(), 20).x(), 0, screen.height(),
                          ChartPlot::colorOf(ChartSeries::Last)));

    // Ctrl+G again on the same table raises the same chart with its view.
    chart.showTimes(series->time(0), series->time(5));
    ASSERT_TRUE(ShowLogChart(this, listed.c_str(), held.lock(), onClick));
    EXPECT_EQ(ChartOf(listed), window);
    EXPECT_EQ(chart.series(), series);
    EXPECT_EQ(chart.visibleTo(), series->time(5));

    // Each owner has its own chart; nothing to chart opens none.
    const std::string otherName = dir.Path("other_M.dat");
    ASSERT_TRUE(ShowLogChart(&other, otherName.c_str(), held.lock(), onClick));
    ASSERT_NE(ChartOf(otherName), nullptr);
    EXPECT_NE(ChartOf(otherName), window);
    EXPECT_EQ(ChartOf(otherName)->table(), held.lock());
    CloseLogChart(&other);
    EXPECT_FALSE(ShowLogChart(&other, listed.c_str(), nullptr, onClick));

    // Escape closes the window wherever the focus is in it.
    QTest::keyClick(window->widget(), Qt::Key_Escape);
    DeleteClosedWindows();
    EXPECT_EQ(ChartOf(listed), nullptr);
    EXPECT_TRUE(held.expired()) << "a closed chart keeps no table";
}

TEST_F(ChartWindowTest, AChartFollowsANewTableAndClosesWhenNothingIsListed) {
    Bytes sample;
    AppendSample(sample, kStart, 0, 1.0f);
    AppendSample(sample, kStart + 10, 0, 2.0f);
    const std::string next = dir.Path("next_X.dat");

    FollowLogChart(this, next.c_str(), Table(LogKind::Sample, sample));
    EXPECT_EQ(ChartOf(next), nullptr) << "following opens no chart";

    // A log without records is listed all the same: its chart opens and says so in the
    // middle of its plot.
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), Table(LogKind::Minute, {}), onClick));
    ASSERT_NE(ChartOf(path), nullptr);
    ChartWidget* widget = ChartOf(path)->widget();
    widget->window()->resize(700, 400);
    QApplication::processEvents();
    const ChartRect plot = widget->chart().plotRect();
    const QImage empty = Screen(*widget);
    int ink = 0;
    for (int x = Within(plot, 0.25).x(); x < Within(plot, 0.75).x(); ++x) {
        for (int y = Within(plot, 0, 0.4).y(); y < Within(plot, 0, 0.6).y(); ++y) {
            ink += empty.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(ink, 20) << "the note about the empty log";

    auto first = Table(LogKind::Minute, MinuteLog());
    const std::weak_ptr<const LogTable> firstHeld = first;
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), std::move(first), onClick));
    ChartWindow* window = ChartOf(path);
    ASSERT_NE(window, nullptr);
    LogChart& chart = window->widget()->chart();
    chart.showTimes(LogCalendarSeconds(kStart), LogCalendarSeconds(kStart) + 600);
    auto second = Table(LogKind::Sample, sample);
    FollowLogChart(this, next.c_str(), second);
    EXPECT_EQ(ChartOf(next), window);
    EXPECT_EQ(window->table(), second);
    EXPECT_TRUE(firstHeld.expired()) << "the table left behind is let go";
    EXPECT_EQ(chart.series()->size(), 2u);
    EXPECT_EQ(chart.visibleFrom(), LogCalendarSeconds(kStart)) << "the new log is seen whole";
    EXPECT_GE(chart.visibleTo(), LogCalendarSeconds(kStart) + 10.0);

    const struct {
        const char* name;
        const char* path;
        bool table;
    } closing[] = {
        {"no table", "listed_M.dat", false},
        {"an empty path", "", true},
        {"no path", nullptr, true},
    };
    for (const auto& c : closing) {
        SCOPED_TRACE(c.name);
        auto table = Table(LogKind::Minute, MinuteLog());
        const std::weak_ptr<const LogTable> held = table;
        ASSERT_TRUE(ShowLogChart(this, path.c_str(), table, onClick));
        FollowLogChart(this, c.path, c.table ? table : nullptr);
        table.reset();
        DeleteClosedWindows();
        EXPECT_EQ(ChartOf(path), nullptr);
        EXPECT_TRUE(held.expired());
    }
}

// Before its first log the window stands empty: painted white, its picture too.
TEST_F(ChartWindowTest, AWindowWithoutALogPaintsNothing) {
    ChartWindow window;
    window.resize(400, 300);
    window.show();
    QApplication::processEvents();
    const QImage screen = Screen(*window.widget());
    EXPECT_EQ(screen.pixel(screen.width() / 2, screen.height() / 2), qRgb(255, 255, 255));
    const QImage picture = window.picture().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(picture.pixel(picture.width() / 2, picture.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(window.exportVisibleCsv(QString::fromStdString(dir.Path("none.csv"))), EINVAL);
}

// A log no list holds (the README's picture) is read by the window itself.
TEST_F(ChartWindowTest, LoadReadsALogByItsPathOrSaysWhyItCannot) {
    WriteBytes(path, MinuteLog());
    ChartWindow window;
    ASSERT_EQ(window.load(QString::fromStdString(path)).status, LogOpenStatus::Read);
    EXPECT_EQ(window.widget()->chart().series()->size(), 50u);
    const std::shared_ptr<const LogTable> shown = window.table();
    WriteBytes(dir.Path("log_m.dat"), MinuteLog());
    const struct {
        const char* name;
        std::string path;
        LogOpenStatus status;
        int error;
    } refused[] = {
        {"no kind in the name", dir.Path("log_m.dat"), LogOpenStatus::NoKind, 0},
        {"no such file", dir.Path("missing_M.dat"), LogOpenStatus::OpenFailed, ENOENT},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const LogOpen result = window.load(QString::fromStdString(c.path));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.nError, c.error);
        EXPECT_EQ(window.table(), shown) << "the window keeps what it showed";
        EXPECT_EQ(window.path(), QString::fromStdString(path));
    }
}

TEST_F(ChartWindowTest, AClickOnAPointReportsItsIndexInTheTable) {
    ChartWidget* widget = OpenMinuteChart();
    const LogSeries& s = *widget->chart().series();
    auto positionOf = [&](auto matches) {
        size_t p = 0;
        while (p < s.size() && !matches(p)) {
            ++p;
        }
        return p;
    };

    // The spike of minute 50: file row 39 (minutes 0-9, 11-29, 40-49 come before it).
    const size_t spike = positionOf([&](size_t p) { return s.value(p, LogValue::Last) == 100.0f; });
    QTest::mouseClick(widget, Qt::LeftButton, {}, PointOf(widget, spike));
    // The record of minute 10, written last: file row 49.
    const size_t late =
        positionOf([&](size_t p) { return s.time(p) == LogCalendarSeconds(kStart + 605); });
    QTest::mouseClick(widget, Qt::LeftButton, {}, PointOf(widget, late));
    EXPECT_EQ(clicked, (std::vector<int64_t>{39, 49}));

    // Far from any point, a click selects nothing; nor does the right button, the menu's.
    const ChartRect plot = widget->chart().plotRect();
    QTest::mouseClick(widget, Qt::LeftButton, {}, Within(plot, 0.5, 0.01));
    QTest::mouseClick(widget, Qt::RightButton, {}, PointOf(widget, spike));
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(ChartWindowTest, DragWheelKeysAndDoubleClickExplore) {
    ChartWidget* widget = OpenMinuteChart();
    const LogChart& chart = widget->chart();
    const double from = chart.visibleFrom();
    const double to = chart.visibleTo();
    const ChartRect plot = chart.plotRect();
    auto at = [&](double share, double down = 0.5) { return Within(plot, share, down); };

    // A drag over the middle half zooms the time to it; the values fit what is shown.
    QTest::mousePress(widget, Qt::LeftButton, {}, at(0.25));
    QTest::mouseMove(widget, at(0.5));
    QTest::mouseMove(widget, at(0.75));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at(0.75));
    EXPECT_NEAR(chart.visibleFrom(), from + 0.25 * (to - from), 60);
    EXPECT_NEAR(chart.visibleTo(), from + 0.75 * (to - from), 60);
    EXPECT_LT(chart.valueHigh(), 100) << "the spike at minute 50 is out of view";

    QTest::keyClick(widget, Qt::Key_Home);
    EXPECT_EQ(chart.visibleFrom(), from);
    EXPECT_EQ(chart.visibleTo(), to);
    const double fullLow = chart.valueLow(), fullHigh = chart.valueHigh();

    // With Shift the values follow the rectangle too.
    QTest::mousePress(widget, Qt::LeftButton, Qt::ShiftModifier, at(0.1, 0.25));
    QTest::mouseMove(widget, at(0.5, 0.5));
    QTest::mouseMove(widget, at(0.9, 0.75));
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::ShiftModifier, at(0.9, 0.75));
    EXPECT_NEAR(chart.valueHigh(), fullHigh - 0.25 * (fullHigh - fullLow), 1);
    EXPECT_NEAR(chart.valueLow(), fullHigh - 0.75 * (fullHigh - fullLow), 1);

    QTest::mouseDClick(widget, Qt::LeftButton, {}, at(0.5));
    EXPECT_EQ(chart.visibleFrom(), from);
    EXPECT_NEAR(chart.valueHigh(), fullHigh, 0.01);

    // The wheel zooms around the cursor: the time under it stays put.
    QWheelEvent wheel(at(0.25), widget->mapToGlobal(at(0.25)), {}, QPoint(0, 120), Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    EXPECT_LT(chart.visibleTo() - chart.visibleFrom(), to - from);
    EXPECT_NEAR(chart.visibleFrom() + 0.25 * (chart.visibleTo() - chart.visibleFrom()),
                from + 0.25 * (to - from), (to - from) / plot.width * 2);

    const double before = chart.visibleFrom();
    QTest::keyClick(widget, Qt::Key_Right);
    EXPECT_GT(chart.visibleFrom(), before);
    QTest::mousePress(widget, Qt::MiddleButton, {}, at(0.5));
    QTest::mouseMove(widget, at(0.6));
    QTest::mouseRelease(widget, Qt::MiddleButton, {}, at(0.6));
    EXPECT_LT(chart.visibleFrom(), before + 0.1 * (chart.visibleTo() - chart.visibleFrom()));
}

TEST_F(ChartWindowTest, TheGapIsABreakAndTheLegendSwitchesSeries) {
    ChartWidget* widget = OpenMinuteChart();
    const LogChart& chart = widget->chart();
    const ChartRect plot = chart.plotRect();
    auto columnHas = [&](double time, ChartColor color) {
        const double column =
            ColumnScale{chart.visibleFrom(), chart.visibleTo(), static_cast<int>(plot.width)}
                .columnOf(time);
        return ColumnHas(Screen(*widget), static_cast<int>(plot.left + column),
                         static_cast<int>(plot.top), static_cast<int>(plot.bottom()), color);
    };
    const ChartColor last = ChartPlot::colorOf(ChartSeries::Last);
    const double minute = 60;
    const double start = LogCalendarSeconds(kStart);
    EXPECT_TRUE(columnHas(start + 20 * minute, last));
    EXPECT_FALSE(columnHas(start + 35 * minute, last)) << "no line across the missing minutes";
    // The record off its minute is marked: its column in the marks' strip.
    const ChartRect strip = chart.stripRect(ChartSeries::Marks);
    ASSERT_GT(strip.height, 0);
    const double markColumn =
        ColumnScale{chart.visibleFrom(), chart.visibleTo(), static_cast<int>(plot.width)}.columnOf(
            start + 10 * minute + 5);
    EXPECT_TRUE(ColumnHas(Screen(*widget), static_cast<int>(plot.left + markColumn),
                          static_cast<int>(strip.top), static_cast<int>(strip.bottom()),
                          ChartPlot::colorOf(ChartSeries::Marks)));

    const QPoint entry = Within(chart.legendRect(ChartSeries::Last), 0.5);
    QTest::mouseClick(widget, Qt::LeftButton, {}, entry);
    EXPECT_FALSE(chart.isSeriesShown(ChartSeries::Last));
    EXPECT_FALSE(columnHas(start + 20 * minute, last));
    QTest::mouseClick(widget, Qt::LeftButton, {}, entry);
    EXPECT_TRUE(columnHas(start + 20 * minute, last));
}

// A picture is of the chart with a title line saying what it shows, not of where the cursor
// happened to rest.
TEST_F(ChartWindowTest, SavedAndCopiedPicturesHaveATitleLineAndNoCursor) {
    ChartWidget* widget = OpenMinuteChart();
    ChartWindow* window = ChartOf(path);
    const LogChart& chart = widget->chart();
    const QPoint spike = PointOf(widget, 40);  // the spike at minute 50
    QTest::mouseMove(widget, spike);
    const std::string readout = chart.readoutText();
    ASSERT_FALSE(readout.empty());
    const QImage shown = Screen(*widget);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
    const QImage bare = Screen(*widget);
    EXPECT_NE(shown, bare) << "the cursor's line and readout show on the screen";
    QTest::mouseMove(widget, spike + QPoint(1, 0));
    ASSERT_EQ(chart.readoutText(), readout);

    ASSERT_TRUE(window->saveImage(QString::fromStdString(dir.Path("chart.png"))));
    EXPECT_EQ(chart.readoutText(), readout) << "the readout is back after the picture";
    window->copyImage();
    const QImage png =
        QImage(QString::fromStdString(dir.Path("chart.png"))).convertToFormat(QImage::Format_RGB32);
    const QImage copied = QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(png.width(), widget->width());
    const int titleHeight = chart.pictureHeight() - chart.height();
    ASSERT_GT(titleHeight, 0);
    ASSERT_EQ(png.height(), widget->height() + titleHeight);
    EXPECT_EQ(copied, png);
    // Below its title line the picture is the chart as the screen shows it without the cursor.
    EXPECT_EQ(png.copy(0, titleHeight, png.width(), widget->height()), bare);
    int titleInk = 0;
    for (int y = 0; y < titleHeight; ++y) {
        for (int x = 0; x < png.width(); ++x) {
            titleInk += png.pixel(x, y) != qRgb(255, 255, 255);
        }
    }
    EXPECT_GT(titleInk, 50) << "the title line";
    EXPECT_EQ(window->picture().convertToFormat(QImage::Format_RGB32), png);

    ASSERT_TRUE(window->saveImage(QString::fromStdString(dir.Path("chart.svg"))));
    std::ifstream svg(dir.Path("chart.svg"));
    const std::string text((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(text.find("<svg"), std::string::npos);
    EXPECT_NE(text.find("log_M.dat"), std::string::npos) << "the title line";
    EXPECT_EQ(text.find(readout.substr(0, 19)), std::string::npos)
        << "the readout's time is nowhere in the picture";
    // A directory that does not exist: no file, and the caller hears of it.
    EXPECT_FALSE(window->saveImage(QString::fromStdString(dir.Path("none/chart.png"))));
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none")));
}

TEST_F(ChartWindowTest, ExportsTheVisibleRecordsAsTheCompanionListsThem) {
    const Bytes log = MinuteLog();
    WriteBytes(path, log);
    const std::vector<std::string> companion = companionCsvLines(path);
    const std::vector<int32_t> times = TimesOf(log, LogKind::Minute);
    ASSERT_EQ(companion.size(), times.size() + 1);
    ChartWidget* widget = OpenMinuteChart();
    LogChart& chart = widget->chart();
    ChartWindow* window = ChartOf(path);
    const double start = LogCalendarSeconds(kStart);
    const struct {
        const char* name;
        double from;  // seconds after the first minute; negative: the whole log
        double to;
        const char* proposed;
    } views[] = {
        {"the whole log", -1, 0, "log_M_20240501-000000_20240501-005900.csv"},
        // Minute 10's record, at 10:05 and last in the file, comes between 9 and 11; the
        // record of minute 45 starts the next view, outside this one.
        {"minutes 5 to 45", 5 * 60, 45 * 60, "log_M_20240501-000500_20240501-004459.csv"},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        if (v.from < 0) {
            chart.resetView();
        } else {
            chart.showTimes(start + v.from, start + v.to);
        }
        std::vector<size_t> rows;
        for (size_t i = 0; i < times.size(); ++i) {
            const double t = LogCalendarSeconds(times[i]);
            if (t >= chart.visibleFrom() && t < chart.visibleTo()) {
                rows.push_back(i);
            }
        }
        std::stable_sort(rows.begin(), rows.end(),
                         [&](size_t a, size_t b) { return times[a] < times[b]; });
        std::string expected = companion[0];
        for (size_t i : rows) {
            expected += companion[i + 1];
        }
        EXPECT_EQ(window->proposedExportName().toStdString(), dir.Path(v.proposed));
        const std::string csv = dir.Path("visible.csv");
        ASSERT_EQ(window->exportVisibleCsv(QString::fromStdString(csv)), 0);
        const Bytes written = ReadBytes(csv);
        EXPECT_EQ(std::string(written.begin(), written.end()), expected);
        EXPECT_FALSE(std::filesystem::exists(csv + ".part"));
    }

    // Nowhere to write: the errno, and nothing left behind.
    EXPECT_EQ(window->exportVisibleCsv(QString::fromStdString(dir.Path("none/visible.csv"))),
              ENOENT);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("none")));
}

// The list's current row shows in the chart: highlighted, and brought into view at the same
// zoom when it lies outside; an index that is no record changes nothing.
TEST_F(ChartWindowTest, ShowRecordInLogChartHighlightsTheRecordAndPansToIt) {
    ChartWidget* widget = OpenMinuteChart();
    LogChart& chart = widget->chart();
    const LogSeries& s = *chart.series();
    const double start = LogCalendarSeconds(kStart);
    chart.showTimes(start, start + 15 * 60);
    const double span = chart.visibleTo() - chart.visibleFrom();
    const struct {
        const char* name;
        int64_t record;  // index in the table
        int64_t shown;   // the record highlighted afterwards
        bool pans;
    } cases[] = {
        {"a record in view", 3, 3, false},
        {"the spike of minute 50, out of view", 39, 39, true},
        {"minute 10's record, last in the file", 49, 49, true},
        {"past the table's end", 50, 49, false},
        {"no index", -1, 49, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const double from = chart.visibleFrom();
        ShowRecordInLogChart(this, c.record);
        const std::optional<size_t> highlighted = chart.highlight();
        ASSERT_TRUE(highlighted.has_value());
        EXPECT_EQ(s.fileIndex(*highlighted), static_cast<uint32_t>(c.shown));
        EXPECT_EQ(chart.visibleFrom() != from, c.pans);
        EXPECT_DOUBLE_EQ(chart.visibleTo() - chart.visibleFrom(), span) << "the zoom is kept";
        const double time = s.time(*highlighted);
        EXPECT_GE(time, chart.visibleFrom());
        EXPECT_LT(time, chart.visibleTo());
    }
    // Drawn where the record's point is, and the window shows it without being asked.
    QApplication::processEvents();
    const QImage image = Screen(*widget);
    EXPECT_GT(
        CountAround(image, PointOf(widget, *chart.highlight()), 8, ChartPlot::highlightColor()), 0);
    ShowRecordInLogChart(&other, 3);  // an owner without a chart: nothing happens
    EXPECT_EQ(s.fileIndex(*chart.highlight()), 49u);
}

// A failed export says why in the words the program gave the charts (the main window's);
// before any, by the number: never in the system's own language beside the chart's.
TEST(ChartExportText, SaysWhyInTheWordsItWasGiven) {
    SetLogChartReasonText(nullptr);
    EXPECT_EQ(chartExportFailureText("/srv/visible.csv", EACCES),
              "無法匯出記錄到 /srv/visible.csv：系統錯誤 " + std::to_string(EACCES) + "。");
    SetLogChartReasonText([](int error) {
        return error == EACCES ? std::string("沒有權限") : std::string("別的原因");
    });
    EXPECT_EQ(chartExportFailureText("/srv/visible.csv", EACCES),
              "無法匯出記錄到 /srv/visible.csv：沒有權限。");
    SetLogChartReasonText(nullptr);
}

}  // namespace
