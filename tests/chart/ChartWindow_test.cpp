// The chart window with real widgets, offscreen: opened once per owner and brought back,
// reloaded when the log changed, explored with the mouse and keys, a click on a point
// reporting its record's row in the file, the picture saved.
#include "chart/ChartWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCategoryAxis>
#include <QImage>
#include <QLegend>
#include <QLegendMarker>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <filesystem>

#include "chart/ChartLauncher.h"
#include "chart/LogChartView.h"
#include "chart/PlotLayer.h"
#include "datalog/LogGaps.h"
#include "tests/datalog/LogFixture.h"
#include "tools/ModalDriver.h"

namespace {

// Log time of the first record. The series holds calendar seconds instead, so a test that compares
// with view times passes it through LogCalendarSeconds first.
const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);

// Minutes 0 to 29 and 40 to 59 with a slow rise, a spike at minute 50, and the record of
// minute 10 written last in the file (so file rows and time order differ).
Bytes MinuteLog() {
    // Minutes 30 to 39 and minute 10 are left out of the loop, so it writes 60 - 10 - 1 = 49
    // records; the late one makes 50, the size the tests expect.
    Bytes log;
    for (int m = 0; m < 60; ++m) {
        if ((m >= 30 && m < 40) || m == 10) {
            continue;
        }
        // Ordinary values run from 0 to 6, so 100 occurs once and can be found by exact
        // comparison. With the +1 and -1 below, the whole log spans -1 (value 0) to 101 (the
        // spike), which the zoom test relies on.
        const float v = m == 50 ? 100.0f : static_cast<float>(m % 7);
        AppendSummary(log, kStart + m * 60, 0, v, v + 1, v - 1, v);
    }
    AppendSummary(log, kStart + 10 * 60 + 5, 0, 3.0f, 4.0f, 2.0f, 3.0f);  // off its minute
    return log;
}

// Finds a chart through Qt's list of top-level windows, as ShowLogChart gives back only success or
// failure. A hidden window does not count, so null also means that the chart was closed or now
// shows another log. The path must match character for character.
ChartWindow* ChartOf(const std::string& path) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* chart = qobject_cast<ChartWindow*>(w);
        if (chart && chart->isVisible() && chart->path() == QString::fromStdString(path)) {
            return chart;
        }
    }
    return nullptr;
}

// Gives each test a fresh log and two possible owners: the fixture's own address and that of
// other. Charts are keyed by these addresses, so both are closed in TearDown, while the fixture
// that onClick points into still exists.
class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(path, MinuteLog()); }
    void TearDown() override {
        CloseLogChart(this);
        CloseLogChart(&other);
        // Lets events posted by the closing run before the members are destroyed.
        QApplication::processEvents();
    }

    // Must stay declared before path, whose initializer calls it.
    TempDir dir;
    std::string path = dir.Path("log_M.dat");
    // Only its address matters, as a second owner; the value is never read.
    int other = 0;
    std::vector<int64_t> clicked;
    std::function<void(int64_t)> onClick = [this](int64_t row) { clicked.push_back(row); };
};

TEST_F(ChartWindowTest, OneWindowPerOwnerBroughtBackAndReloadedWhenTheLogChanged) {
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    ChartWindow* window = ChartOf(path);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QString::fromStdString(path) + QString::fromUtf8(" - 圖表"));
    EXPECT_TRUE(window->isWindow());
    const LogSeries* first = window->view()->series();
    // Kept as a pointer, so that the second call can be shown to leave the very same series object
    // in place, not an equal one read anew.
    EXPECT_EQ(first->size(), 50u);

    // Narrows the view first; with the full range showing, a view that had been reset would look
    // the same as one that was kept.
    window->view()->showTimes(first->times[0], first->times[5]);
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    EXPECT_EQ(ChartOf(path), window);
    EXPECT_EQ(window->view()->series(), first) << "the same file is not read again";
    EXPECT_EQ(window->view()->visibleTo(), first->times[5]) << "and keeps its view";

    Bytes longer = MinuteLog();
    AppendSummary(longer, kStart + 3600, 0, 1.0f, 1.0f, 1.0f, 1.0f);
    WriteBytes(path, longer);
    // Moves the file time on by two seconds, since both writes may fall within one tick of a
    // coarse file clock and the change could then not be told by time.
    std::filesystem::last_write_time(
        path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    EXPECT_EQ(ChartOf(path), window);
    EXPECT_EQ(window->view()->series()->size(), 51u);

    const std::string second = dir.Path("other_X.dat");
    Bytes sample;
    AppendSample(sample, kStart, 0, 1.0f);
    WriteBytes(second, sample);
    // Same owner, different log: the existing window has to switch its path, not leave a second
    // window behind.
    ASSERT_TRUE(ShowLogChart(this, second.c_str(), onClick));
    EXPECT_EQ(ChartOf(second), window) << "one window per owner shows the owner's log";

    // The first window now shows the other log, so a chart found under path can only be the second
    // owner's.
    ASSERT_TRUE(ShowLogChart(&other, path.c_str(), onClick));
    EXPECT_NE(ChartOf(path), nullptr);
    EXPECT_NE(ChartOf(path), window);

    QTest::keyClick(window, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(ChartOf(second), nullptr);
}

TEST_F(ChartWindowTest, ALogThatCannotBeReadIsSaidSoAndOpensNothing) {
    QString message;
    // Has to be armed before ShowLogChart, which does not return while its modal message box is
    // open; the handler runs inside that call, and accepting the box lets it finish.
    testing_modal::WhenModal<QMessageBox>([&](QMessageBox* box) {
        // Laid out as rich text for its line height; what it says is its plain text.
        message = QTextDocumentFragment::fromHtml(box->text()).toPlainText();
        box->accept();
    });
    const std::string missing = dir.Path("missing_M.dat");
    EXPECT_FALSE(ShowLogChart(this, missing.c_str(), onClick));
    EXPECT_TRUE(message.contains(QString::fromStdString(missing))) << message.toStdString();
    // The system's own reason for the failure, which must reach the user along with the path.
    EXPECT_TRUE(message.contains(QLatin1String("No such file"))) << message.toStdString();
    EXPECT_EQ(ChartOf(missing), nullptr);
}

TEST_F(ChartWindowTest, AClickOnAPointReportsItsRowInTheFile) {
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    ChartWindow* window = ChartOf(path);
    window->resize(900, 600);
    // The resize has to be laid out before plotRect or positionOf is asked, or the clicks would
    // aim at the old geometry.
    QApplication::processEvents();
    LogChartView* view = window->view();
    const LogSeries& s = *view->series();

    // The spike of minute 50: file row 39 (minutes 0-9, 11-29, 40-49 come before it).
    const size_t spike =
        static_cast<size_t>(std::find(s.last.begin(), s.last.end(), 100.0f) - s.last.begin());
    // Both points are looked up by content, not by a fixed index, so the test does not depend on
    // how the series orders its points; only the reported row has to be the file's.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->positionOf(spike));
    // The record of minute 10, written last: file row 49.
    const size_t late = static_cast<size_t>(
        std::find(s.times.begin(), s.times.end(), LogCalendarSeconds(kStart + 605)) -
        s.times.begin());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->positionOf(late));
    EXPECT_EQ(clicked, (std::vector<int64_t>{39, 49}));

    // Far from any point, a click selects nothing.
    const QRect plot = view->plotRect();
    // The middle of the plot is about minute 29, where values stay below 10, while its top edge
    // lies above 100 because of the spike. Two pixels under that edge there is thus no point
    // nearby.
    QTest::mouseClick(
        view->viewport(), Qt::LeftButton, {},
        view->mapFromScene(view->chart()->mapToScene(QPointF(plot.center().x(), plot.top() + 2))));
    EXPECT_EQ(clicked.size(), 2u);
}

TEST_F(ChartWindowTest, DragWheelKeysAndDoubleClickExplore) {
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    ChartWindow* window = ChartOf(path);
    window->resize(900, 600);
    QApplication::processEvents();
    LogChartView* view = window->view();
    const double from = view->visibleFrom();
    const double to = view->visibleTo();
    const QRect plot = view->plotRect();
    // Turns shares of the plot into viewport pixels: share runs from the left edge, down from the
    // top. The plot rectangle is in chart coordinates, so it passes through the scene to reach the
    // view.
    auto at = [&](double share, double down = 0.5) {
        return view->mapFromScene(view->chart()->mapToScene(
            QPointF(plot.left() + share * plot.width(), plot.top() + down * plot.height())));
    };

    // A drag over the middle half zooms the time to it; the values fit what is shown.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, at(0.25));
    QTest::mouseMove(view->viewport(), at(0.5));
    QTest::mouseMove(view->viewport(), at(0.75));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at(0.75));
    // Of the 59 minutes shown, the middle half is roughly minutes 15 to 44, which leaves out
    // minute 50. The tolerance of 60 seconds absorbs the rounding of the mouse to whole pixels.
    EXPECT_NEAR(view->visibleFrom(), from + 0.25 * (to - from), 60);
    EXPECT_NEAR(view->visibleTo(), from + 0.75 * (to - from), 60);
    EXPECT_LT(view->valueHigh(), 100) << "the spike at minute 50 is out of view";

    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->visibleFrom(), from);
    EXPECT_EQ(view->visibleTo(), to);

    // With Shift the values follow the rectangle too.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(0.1, 0.25));
    QTest::mouseMove(view->viewport(), at(0.5, 0.5));
    QTest::mouseMove(view->viewport(), at(0.9, 0.75));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::ShiftModifier, at(0.9, 0.75));
    // The full value range is the data's -1 to 101 with 5% of its 102 added at each end: -6.1 to
    // 106.1, a height of 112.2.
    const double fullLow = -1 - 0.05 * 102, fullHigh = 101 + 0.05 * 102;
    // Pixels count downwards, so shares are taken off the high end: a quarter down is 106.1 -
    // 28.05 = 78.05, three quarters down is 106.1 - 84.15 = 21.95.
    EXPECT_NEAR(view->valueHigh(), fullHigh - 0.25 * (fullHigh - fullLow), 1);
    EXPECT_NEAR(view->valueLow(), fullHigh - 0.75 * (fullHigh - fullLow), 1);

    // Starts from the Shift zoom, so both the time range and the value range have something to
    // restore.
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at(0.5));
    EXPECT_EQ(view->visibleFrom(), from);
    EXPECT_NEAR(view->valueHigh(), fullHigh, 0.01);

    // The wheel zooms around the cursor: the time under it stays put.
    QWheelEvent wheel(at(0.25), view->viewport()->mapToGlobal(at(0.25)), {}, QPoint(0, 120),
                      Qt::NoButton, {}, Qt::NoScrollPhase, false);
    // An angle of 120 is one notch of an ordinary wheel. sendEvent delivers it at once, so the
    // view can be checked on the next line.
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_LT(view->visibleTo() - view->visibleFrom(), to - from);
    EXPECT_NEAR(view->visibleFrom() + 0.25 * (view->visibleTo() - view->visibleFrom()),
                from + 0.25 * (to - from), 1);

    const double before = view->visibleFrom();
    QTest::keyClick(view, Qt::Key_Right);
    EXPECT_GT(view->visibleFrom(), before);
    QTest::mousePress(view->viewport(), Qt::MiddleButton, {}, at(0.5));
    QTest::mouseMove(view->viewport(), at(0.6));
    QTest::mouseRelease(view->viewport(), Qt::MiddleButton, {}, at(0.6));
    // Measured from the start before the Right key, so the bound covers the key's step and the
    // drag together: the view may begin less than a tenth of its span later.
    EXPECT_LT(view->visibleFrom(), before + 0.1 * (view->visibleTo() - view->visibleFrom()));
}

TEST_F(ChartWindowTest, TheGapIsABreakAndTheLegendSwitchesSeries) {
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    ChartWindow* window = ChartOf(path);
    window->resize(900, 600);
    QApplication::processEvents();
    LogChartView* view = window->view();
    const QRect plot = view->plotRect();
    // Grabs the view anew on each call, so it sees the effect of a switch just made, and searches
    // one pixel column over the height of the plot. The colour must match exactly; a pixel blended
    // with the background does not count.
    auto columnHas = [&](double time, QColor color) {
        const QImage image = view->grab().toImage();
        const int x =
            plot.left() +
            static_cast<int>(
                ColumnScale{view->visibleFrom(), view->visibleTo(), plot.width()}.ColumnOf(time));
        const QPoint origin = view->mapFromScene(view->chart()->mapToScene(QPointF(x, 0)));
        for (int y = plot.top(); y < plot.bottom(); ++y) {
            const QPoint p = view->mapFromScene(view->chart()->mapToScene(QPointF(x, y)));
            if (image.pixelColor(origin.x(), p.y()) == color) {
                return true;
            }
        }
        return false;
    };
    const QColor last = PlotLayer::ColorOf(PlotLayer::Last);
    const double minute = 60;
    const double start = LogCalendarSeconds(kStart);
    EXPECT_TRUE(columnHas(start + 20 * minute, last));
    EXPECT_FALSE(columnHas(start + 35 * minute, last)) << "no line across the missing minutes";
    // The record lies 5 seconds after minute 10, little more than one pixel column at this width,
    // so its mark still covers the column tested.
    EXPECT_TRUE(columnHas(start + 10 * minute, PlotLayer::ColorOf(PlotLayer::Marks)))
        << "the record off its minute is marked";

    QLegendMarker* lastMarker = nullptr;
    // The marker is found by its label, since the legend's order is no promise; a label that
    // changes fails the null check below instead of crashing the test.
    for (QLegendMarker* marker : view->chart()->legend()->markers()) {
        if (marker->label() == QLatin1String("Last Value")) {
            lastMarker = marker;
        }
    }
    ASSERT_NE(lastMarker, nullptr);
    // Emitting the signal stands for a click without needing the marker's place on screen. The
    // same signal switches both ways, so the second one must bring the line back.
    emit lastMarker->clicked();
    EXPECT_FALSE(view->plotLayer()->isSeriesVisible(PlotLayer::Last));
    EXPECT_FALSE(columnHas(start + 20 * minute, last));
    emit lastMarker->clicked();
    EXPECT_TRUE(columnHas(start + 20 * minute, last));
}

TEST_F(ChartWindowTest, SavesThePicture) {
    ASSERT_TRUE(ShowLogChart(this, path.c_str(), onClick));
    ChartWindow* window = ChartOf(path);
    window->resize(800, 500);
    QApplication::processEvents();
    // The file's extension picks the format: the same call writes pixels here and SVG text below.
    ASSERT_TRUE(window->saveImage(QString::fromStdString(dir.Path("chart.png"))));
    const QImage png(QString::fromStdString(dir.Path("chart.png")));
    // Reading the file back proves it is a valid picture, as an image that fails to load has size
    // 0 by 0.
    EXPECT_EQ(png.size(), window->view()->size());
    ASSERT_TRUE(window->saveImage(QString::fromStdString(dir.Path("chart.svg"))));
    std::ifstream svg(dir.Path("chart.svg"));
    const std::string text((std::istreambuf_iterator<char>(svg)), {});
    EXPECT_NE(text.find("<svg"), std::string::npos);
    // A directory that does not exist: no file, and the caller hears of it.
    EXPECT_FALSE(window->saveImage(QString::fromStdString(dir.Path("none/chart.png"))));
}

}  // namespace
