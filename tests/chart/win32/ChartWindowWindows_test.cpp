// The chart's window on Windows, opened as a user opens it: the program's dialog on a log
// with a spike and a gap, Ctrl+G on its list. Checked by what it draws (the spike's column
// reaches high, the gap's columns hold no line, the list's current record ringed), by what a
// click and the list's current row do to each other, and by what it writes: a PNG read back
// through GDI+, the visible records as the companion lists them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/LogViewApp.h"
#include "app/LogViewDialog.h"
#include "chart/ChartExport.h"
#include "chart/ChartPlot.h"
#include "chart/LogChart.h"
#include "chart/win32/ChartWindowWin.h"
#include "datalog/ListingWriter.h"
#include "datalog/LogListing.h"
#include "datalog/OutputBuffer.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ResourceModule.h"
#include "res/Resources.h"
#include "tests/app/win32/WinDriver.h"
#include "tests/chart/CompanionCsv.h"
#include "tests/chart/win32/ChartDriver.h"
#include "tests/datalog/LogFixture.h"

namespace {

constexpr int kStepMs = 50;
constexpr unsigned kGKey = 'G';
const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);
constexpr int kSpikeMinute = 50;

// Minutes 0 to 29 and 40 to 59, low and even but for a spike at minute 50; in time order.
Bytes minuteLog() {
    Bytes log;
    for (int m = 0; m < 60; ++m) {
        if (m >= 30 && m < 40) {
            continue;
        }
        const float v = m == kSpikeMinute ? 100.0f : static_cast<float>(m % 5);
        AppendSummary(log, kStart + m * 60, 0, v, v, v, v);
    }
    return log;
}

// The file index of minute m's record.
uint32_t recordOfMinute(int m) {
    return static_cast<uint32_t>(m < 30 ? m : m - 10);
}

uint32_t pixelOf(ChartColor color) {
    return (static_cast<uint32_t>(color.red) << 16) | (static_cast<uint32_t>(color.green) << 8) |
           color.blue;
}

void pumpUntil(const std::function<bool()>& done) {
    for (int nTry = 0; nTry < 500 && !done(); ++nTry) {
        windriver::Pump();
    }
}

class ChartWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceHandle(&QuarnelResources());
        m_path = m_dir.Path("station_M.dat");
        WriteBytes(m_path, minuteLog());
    }

    // The program on the log, its chart opened by Ctrl+G on the list and painted; steps run
    // with both windows up, and the program ends as the user ends it.
    void runWithChart(const std::function<void(CLogViewDialog&, ChartWindowWin&)>& steps) {
        theApp.m_arguments = {CString(m_path.c_str())};
        bool bRan = false;
        std::function<void()> start = [&] {
            auto* pDialog = dynamic_cast<CLogViewDialog*>(AfxGetMainWnd());
            if (pDialog == nullptr || pDialog->m_hWnd == nullptr || !pDialog->IsWindowVisible() ||
                IsBackgroundWorkRunning()) {
                windriver::After(kStepMs, start);
                return;
            }
            bRan = true;
            windriver::PressKeys(pDialog->GetList().m_hWnd, "C", kGKey);
            pumpUntil([&] { return findLogChartWindow(pDialog) != nullptr; });
            ChartWindowWin* pChart = findLogChartWindow(pDialog);
            EXPECT_NE(pChart, nullptr) << "Ctrl+G opened no chart";
            if (pChart != nullptr) {
                pumpUntil([&] {
                    ChartWindowWin* p = findLogChartWindow(pDialog);
                    return p == nullptr || (p->isPainted() && p->backBuffer().width() > 1);
                });
                if (findLogChartWindow(pDialog) == pChart) {
                    steps(*pDialog, *pChart);
                }
            }
            windriver::ClickButton(pDialog->GetDlgItem(IDCANCEL));
        };
        windriver::After(kStepMs, start);
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_TRUE(bRan);
    }

    // Paints what is pending, as the window's loop would.
    static void settle(ChartWindowWin& chart) {
        pumpUntil([&] { return chart.isPainted(); });
    }

    TempDir m_dir;
    std::string m_path;
};

TEST_F(ChartWindowTest, CtrlGOpensTheChartAboveTheDialogDrawingTheSpikeAndTheGap) {
    runWithChart([&](CLogViewDialog& dialog, ChartWindowWin& chart) {
        void* hChart = chart.GetSafeHwnd();
        EXPECT_EQ(chartdriver::className(hChart), "QuarnelChart");
        EXPECT_EQ(chartdriver::title(hChart), m_path + " - 圖表");
        EXPECT_EQ(chartdriver::owner(hChart), dialog.m_hWnd);
        EXPECT_TRUE(chartdriver::isVisible(hChart));

        const LogChart& c = chart.chart();
        const LogSeries* pSeries = c.series();
        ASSERT_NE(pSeries, nullptr);
        ASSERT_EQ(pSeries->size(), 50u);
        const chartwin::ChartBitmap& back = chart.backBuffer();
        ASSERT_EQ(back.width(), c.width());
        ASSERT_EQ(back.height(), c.height());
        const ChartRect plot = c.plotRect();
        const uint32_t nLine = pixelOf(ChartPlot::colorOf(ChartSeries::Last));
        auto lineRows = [&](int x) {
            std::vector<int> rows;
            for (int y = static_cast<int>(plot.top); y < static_cast<int>(plot.bottom()); ++y) {
                if (back.pixel(x, y) == nLine) {
                    rows.push_back(y);
                }
            }
            return rows;
        };

        // The spike's column reaches the plot's top fifth; its neighbours stay low.
        const auto spike = c.pointOf(pSeries->positionOf(recordOfMinute(kSpikeMinute)));
        ASSERT_TRUE(spike.has_value());
        const std::vector<int> spikeRows = lineRows(static_cast<int>(spike->x));
        ASSERT_FALSE(spikeRows.empty());
        EXPECT_LT(spikeRows.front(), plot.top + plot.height / 5);
        const auto before = c.pointOf(pSeries->positionOf(recordOfMinute(kSpikeMinute - 3)));
        ASSERT_TRUE(before.has_value());
        EXPECT_GT(before->y, plot.top + plot.height / 2);

        // Between minutes 29 and 40 no line: the gap breaks it.
        const auto gapFrom = c.pointOf(pSeries->positionOf(recordOfMinute(29)));
        const auto gapTo = c.pointOf(pSeries->positionOf(recordOfMinute(40)));
        ASSERT_TRUE(gapFrom && gapTo);
        ASSERT_GT(gapTo->x - gapFrom->x, 10);
        for (int x = static_cast<int>(gapFrom->x) + 3; x < static_cast<int>(gapTo->x) - 2; ++x) {
            EXPECT_TRUE(lineRows(x).empty()) << "column " << x;
        }
        // ... while the minutes either side are drawn.
        EXPECT_FALSE(lineRows(static_cast<int>(gapFrom->x) - 2).empty());

        // The menu offers the picture and the export.
        const std::vector<std::string> items = chartdriver::contextMenuItems(hChart);
        const std::vector<std::string> expected = {charttext::kCopyPicture, charttext::kSavePng, "",
                                                   charttext::kExportVisible};
        EXPECT_EQ(items, expected);

        // Escape closes it; the dialog stays.
        chartdriver::Key(hChart, chartdriver::kEscape);
        EXPECT_FALSE(chartdriver::IsWindow(hChart));
        EXPECT_EQ(findLogChartWindow(&dialog), nullptr);
        EXPECT_TRUE(dialog.IsWindowVisible());
    });
}

TEST_F(ChartWindowTest, AClickOnAPointSelectsItsRowAndTheCurrentRowIsRinged) {
    runWithChart([&](CLogViewDialog& dialog, ChartWindowWin& chart) {
        const LogChart& c = chart.chart();
        const LogSeries& series = *c.series();
        CSortListCtrl& list = dialog.GetList();

        // A click on minute 45's point: its row becomes the list's only selected, current row.
        const uint32_t nClicked = recordOfMinute(45);
        const auto at = c.pointOf(series.positionOf(nClicked));
        ASSERT_TRUE(at.has_value());
        chartdriver::click(chart.GetSafeHwnd(), static_cast<int>(at->x), static_cast<int>(at->y));
        pumpUntil([&] {
            const int nRow = GetCurrentRow(list);
            return nRow >= 0 && list.RecordOfRow(nRow) == nClicked;
        });
        const int nRow = GetCurrentRow(list);
        ASSERT_GE(nRow, 0);
        EXPECT_EQ(list.RecordOfRow(nRow), nClicked);
        EXPECT_EQ(list.GetSelectedCount(), 1u);

        // The list's next row is ringed in the chart, in the highlight's colour.
        windriver::PressKeys(list.m_hWnd, "", chartdriver::kDown);
        pumpUntil([&] { return c.highlight() == series.positionOf(nClicked + 1); });
        ASSERT_EQ(c.highlight(), series.positionOf(nClicked + 1));
        settle(chart);
        const auto ringed = c.pointOf(*c.highlight());
        ASSERT_TRUE(ringed.has_value());
        const uint32_t nRing = pixelOf(ChartPlot::highlightColor());
        int nRingPixels = 0;
        for (int y = static_cast<int>(ringed->y) - 10; y <= static_cast<int>(ringed->y) + 10; ++y) {
            for (int x = static_cast<int>(ringed->x) - 10; x <= static_cast<int>(ringed->x) + 10;
                 ++x) {
                nRingPixels += chart.backBuffer().pixel(x, y) == nRing ? 1 : 0;
            }
        }
        EXPECT_GT(nRingPixels, 8);
    });
}

TEST_F(ChartWindowTest, SavedPictureReadsBackAndTheExportIsTheCompanionsListing) {
    runWithChart([&](CLogViewDialog&, ChartWindowWin& chart) {
        const LogChart& c = chart.chart();
        // The picture: the chart's width, a title line above its height, the same line drawn.
        const std::string png = m_dir.Path("圖表 picture.png");
        ASSERT_EQ(chart.savePng(png), 0);
        EXPECT_FALSE(std::filesystem::exists(PathOfUtf8(png + ".part")));
        int nWidth = 0;
        int nHeight = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(chartdriver::readPng(png, &nWidth, &nHeight, &pixels));
        EXPECT_EQ(nWidth, c.width());
        EXPECT_EQ(nHeight, c.pictureHeight());
        EXPECT_GT(nHeight, c.height());
        const uint32_t nLine = pixelOf(ChartPlot::colorOf(ChartSeries::Last));
        EXPECT_GT(std::count(pixels.begin(), pixels.end(), nLine), 50);
        // Its title line holds text where the window shows none.
        const int nTitle = nHeight - c.height();
        EXPECT_GT(
            std::count_if(pixels.begin(), pixels.begin() + static_cast<ptrdiff_t>(nTitle) * nWidth,
                          [](uint32_t p) { return p != 0xFFFFFF; }),
            20);
        // Nowhere to write: the errno, nothing left.
        EXPECT_NE(chart.savePng(m_dir.Path("none/chart.png")), 0);

        // Zoomed in by the keypad's +, the export holds the records the view shows, in the
        // companion's words and bytes.
        chartdriver::Key(chart.GetSafeHwnd(), chartdriver::kAdd);
        chartdriver::Key(chart.GetSafeHwnd(), chartdriver::kAdd);
        settle(chart);
        const auto [nFirst, nEnd] = c.visibleRecords();
        ASSERT_LT(nEnd - nFirst, 50u) << "+ zoomed in";
        ASSERT_GT(nEnd, nFirst);
        const std::vector<std::string> companion = companionCsvLines(m_path);
        std::string expected = companion[0];
        for (size_t p = nFirst; p < nEnd; ++p) {
            expected += companion[c.series()->fileIndex(p) + 1];
        }
        const std::string csv = m_dir.Path("visible.csv");
        ASSERT_EQ(chart.exportVisible(csv), 0);
        const Bytes written = ReadBytes(csv);
        EXPECT_EQ(std::string(written.begin(), written.end()), expected);
        // Home shows everything again.
        chartdriver::Key(chart.GetSafeHwnd(), chartdriver::kHome);
        EXPECT_EQ(c.visibleRecords(), std::make_pair(size_t{0}, size_t{50}));
    });
}

}  // namespace
