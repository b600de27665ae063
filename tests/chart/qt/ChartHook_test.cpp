// The main dialog opens the chart of the log its list shows with Ctrl+G, drawn as the log
// is (its spike reaching up, its gap left blank, the list's current record highlighted); a
// click on a point in the chart selects that record's row in the list, however the list is
// sorted.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QTest>
#include <climits>
#include <filesystem>

#include "app/LogViewDialog.h"
#include "chart/ChartPlot.h"
#include "chart/qt/ChartWidget.h"
#include "chart/qt/ChartWindow.h"
#include "datalog/LogGaps.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "tests/chart/qt/ChartProbe.h"
#include "tests/datalog/LogFixture.h"
#include "tools/ModalDriver.h"

namespace {

using chartprobe::ColumnHas;
using chartprobe::CountAround;
using chartprobe::PixelOf;
using chartprobe::Screen;
using testing_modal::ChooseFile;
using testing_modal::PressKey;
using testing_modal::WhenModal;

ChartWindow* OpenChart() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* chart = qobject_cast<ChartWindow*>(w); chart && chart->isVisible()) {
            return chart;
        }
    }
    return nullptr;
}

class ChartHookTest : public ::testing::Test {
protected:
    std::string WriteLog(const char* name, std::initializer_list<int32_t> minutes) {
        Bytes log;
        for (int32_t m : minutes) {
            AppendSummary(log, kStart + m * 60, 0, static_cast<float>(m), m + 1.0f, m - 1.0f,
                          static_cast<float>(m));
        }
        WriteBytes(dir.Path(name), log);
        return dir.Path(name);
    }
    void Browse(QWidget* window, const std::string& path) {
        ChooseFile(QString::fromStdString(path));
        PressKey(window, Qt::Key_Return);
        // Keys reach the window the user works in: the active one.
        window->activateWindow();
        QApplication::processEvents();
    }

    const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);
    TempDir dir;
};

TEST_F(ChartHookTest, CtrlGChartsTheListedLogAndAClickSelectsTheRecordsRow) {
    const std::string first = WriteLog("first_M.dat", {0, 1, 2, 5, 3, 4});
    const std::string second = WriteLog("second_M.dat", {0, 10, 20});
    const std::string refused = WriteLog("refused_m.dat", {0});
    CLogViewDialog dialog;
    bool ran = false;
    WhenModal<QDialog>([&](QDialog* window) {
        window->activateWindow();
        QApplication::processEvents();
        auto* list = window->findChild<uiqt::ListView*>();
        ASSERT_NE(list, nullptr);

        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(OpenChart(), nullptr) << "nothing listed, nothing to chart";

        Browse(window, first);
        EXPECT_EQ(window->windowTitle(), QString::fromStdString(first));
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        ChartWindow* chart = OpenChart();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->path(), QString::fromStdString(first));
        // A child window of the modal dialog, so the dialog's modality leaves it usable;
        // the dialog itself stays up and modal.
        EXPECT_EQ(chart->parentWidget(), window);
        EXPECT_TRUE(chart->isWindow());
        EXPECT_EQ(QApplication::activeModalWidget(), window);

        // Minute 5 is the fourth record of the file: row 3 of the list.
        chart->resize(800, 500);
        QApplication::processEvents();
        ChartWidget* view = chart->widget();
        const LogChart& plot = view->chart();
        const size_t minute5 = 5;  // in time order
        ASSERT_EQ(plot.series()->time(minute5) - plot.series()->time(0), 300u);
        const QPoint at = PixelOf(*plot.pointOf(minute5));
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        EXPECT_EQ(list->currentIndex().row(), 3);
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(list->selectionModel()->isRowSelected(3, {}));
        // Sorted by time, the same record is the last row.
        QHeaderView* header = list->Header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QTest::mouseClick(view, Qt::LeftButton, {}, at);
        EXPECT_EQ(list->currentIndex().row(), 5);
        EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);

        // Again: the same window; a refused Browse leaves the listed log; another log reloads.
        window->activateWindow();
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(OpenChart(), chart);
        // The window says in a message box why it refused the log.
        WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        Browse(window, refused);
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(OpenChart()->path(), QString::fromStdString(first));
        Browse(window, second);
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(OpenChart(), chart);
        EXPECT_EQ(chart->path(), QString::fromStdString(second));
        EXPECT_EQ(chart->widget()->chart().series()->size(), 3u);
        ran = true;
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(ran);
    QApplication::processEvents();
    EXPECT_EQ(OpenChart(), nullptr) << "the chart goes with its dialog";
}

// Two hours of minutes, flat around 10 with a spike of 90 at minute 30 and nothing from
// 01:00 to 01:19: the chart that Ctrl+G opens shows both as they are, through the painter,
// and points at the list's current row, then at the next one the user picks.
TEST_F(ChartHookTest, CtrlGDrawsTheSpikeTheGapAndTheListsCurrentRow) {
    Bytes log;
    for (int m = 0; m < 120; ++m) {
        if (m >= 60 && m < 80) {
            continue;
        }
        const float v = m == 30 ? 90.0f : 10.0f + static_cast<float>(m % 3);
        AppendSummary(log, kStart + m * 60, 0, v, v + 0.5f, v - 0.5f, v);
    }
    const std::string path = dir.Path("spike_M.dat");
    WriteBytes(path, log);
    CLogViewDialog dialog;
    bool ran = false;
    WhenModal<QDialog>([&](QDialog* window) {
        window->activateWindow();
        QApplication::processEvents();
        auto* list = window->findChild<uiqt::ListView*>();
        ASSERT_NE(list, nullptr);
        Browse(window, path);
        auto clickRow = [&](int row) {
            const QModelIndex index = list->model()->index(row, 1);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualRect(index).center());
            QApplication::processEvents();
        };
        clickRow(30);  // the spike's row, in file order
        window->activateWindow();
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        ChartWindow* chart = OpenChart();
        ASSERT_NE(chart, nullptr);
        chart->resize(900, 560);
        QApplication::processEvents();
        ChartWidget* widget = chart->widget();
        const LogChart& plot = widget->chart();
        ASSERT_EQ(plot.highlight(), std::optional<size_t>(30)) << "opened on the current row";

        const QImage image = Screen(*widget);
        const ChartRect area = plot.plotRect();
        const ColumnScale scale{plot.visibleFrom(), plot.visibleTo(), static_cast<int>(area.width)};
        const double start = LogCalendarSeconds(kStart);
        const ChartColor last = ChartPlot::colorOf(ChartSeries::Last);
        // The topmost pixel of the last values' line in the column of a minute.
        auto topOf = [&](int minute) {
            const int x = static_cast<int>(area.left + scale.columnOf(start + minute * 60.0));
            for (int y = static_cast<int>(area.top); y < area.bottom(); ++y) {
                if (chartprobe::Is(image, QPoint(x, y), last)) {
                    return y;
                }
            }
            return INT_MAX;
        };
        EXPECT_LT(topOf(30), area.top + area.height * 0.1) << "the spike reaches up";
        EXPECT_GT(topOf(10), area.top + area.height * 0.8) << "the flat minutes stay low";
        for (int minute = 62; minute < 78; minute += 3) {
            SCOPED_TRACE(minute);
            const int x = static_cast<int>(area.left + scale.columnOf(start + minute * 60.0));
            EXPECT_FALSE(ColumnHas(image, x, static_cast<int>(area.top),
                                   static_cast<int>(area.bottom()), last))
                << "the gap is blank";
            EXPECT_FALSE(ColumnHas(image, x, static_cast<int>(area.top),
                                   static_cast<int>(area.bottom()),
                                   ChartPlot::colorOf(ChartSeries::Average)));
        }
        const ChartColor ring = ChartPlot::highlightColor();
        const QPoint spike = PixelOf(*plot.pointOf(30));
        EXPECT_GT(CountAround(image, spike, 8, ring), 0) << "the current row's point";

        // Another row in the list: the chart points at it, without being raised or asked.
        clickRow(70);  // minute 90, past the gap
        ASSERT_EQ(plot.highlight(), std::optional<size_t>(70));
        QApplication::processEvents();
        const QImage after = Screen(*widget);
        EXPECT_EQ(CountAround(after, spike, 8, ring), 0);
        EXPECT_GT(CountAround(after, PixelOf(*plot.pointOf(70)), 8, ring), 0);
        ran = true;
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(ran);
}

// A chart left open follows the list: a Browse of another log, a repair that relists the
// log, and a listing that fails (nothing listed: the chart closes).
TEST_F(ChartHookTest, AChartLeftOpenFollowsTheListedLog) {
    const std::string first = WriteLog("first_M.dat", {0, 1, 2, 5, 3, 4});
    const std::string second = WriteLog("second_M.dat", {0, 10, 20});
    CLogViewDialog dialog;
    bool ran = false;
    WhenModal<QDialog>([&](QDialog* window) {
        window->activateWindow();
        QApplication::processEvents();
        Browse(window, second);
        PressKey(window, Qt::Key_G, Qt::ControlModifier);
        ChartWindow* chart = OpenChart();
        ASSERT_NE(chart, nullptr);

        Browse(window, first);  // no Ctrl+G: the open chart follows
        EXPECT_EQ(OpenChart(), chart);
        EXPECT_EQ(chart->table(), dialog.GetList().GetRecords());
        EXPECT_EQ(chart->path(), QString::fromStdString(first));
        EXPECT_EQ(chart->widget()->chart().series()->size(), 6u);

        // Fix Data rewrites the log and lists it again: the chart shows the file as it is.
        WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        window->activateWindow();
        auto* fix =
            reinterpret_cast<QWidget*>(::GetDlgItem(reinterpret_cast<HWND>(window), IDC_FIX_DATA));
        ASSERT_NE(fix, nullptr);
        QTest::mouseClick(fix, Qt::LeftButton);
        QApplication::processEvents();
        // The chart draws the very records the list holds, read once by the relisting.
        EXPECT_EQ(chart->table(), dialog.GetList().GetRecords());
        EXPECT_EQ(chart->path(), QString::fromStdString(first));
        EXPECT_TRUE(std::filesystem::exists(first + ".bak"));

        // The offscreen platform gives no activation back after a message box; and Enter
        // on the Fix Data button, which the click focused, would press it again.
        window->activateWindow();
        window->findChild<uiqt::ListView*>()->setFocus();
        QApplication::processEvents();
        // A log that cannot be opened (a logger holds it) empties the list: the chart goes.
        const std::string held = WriteLog("held_M.dat", {0, 1});
        WriterLock writer(held);
        ASSERT_TRUE(writer.Locked());
        WhenModal<QMessageBox>([](QMessageBox* box) { box->accept(); });
        Browse(window, held);
        QApplication::processEvents();
        EXPECT_EQ(window->findChild<uiqt::ListView*>()->model()->rowCount(), 0);
        EXPECT_EQ(OpenChart(), nullptr);
        ran = true;
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(ran);
}

}  // namespace
