// The dialog's way into the chart on Windows, without the dialog: one window per owner, the
// table already shown keeping its view, a new table followed and nothing listed closing it,
// the list's current record shown, a window the user closed forgotten.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "chart/ChartLauncher.h"
#include "chart/win32/ChartWindowWin.h"
#include "tests/chart/win32/ChartDriver.h"
#include "tests/datalog/LogFixture.h"

namespace {

const int32_t kStart = LogTimeOf(2024, 5, 1, 0, 0, 0);

std::shared_ptr<const LogTable> sampleTable(int nRecords) {
    Bytes log;
    for (int i = 0; i < nRecords; ++i) {
        AppendSample(log, kStart + 10 * i, 0, static_cast<float>(i % 7));
    }
    return LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
}

class ChartLauncherTest : public ::testing::Test {
protected:
    void TearDown() override {
        CloseLogChart(this);
        CloseLogChart(&m_other);
    }

    int m_other = 0;
};

TEST_F(ChartLauncherTest, OneWindowPerOwnerKeepingItsViewForTheSameTable) {
    auto table = sampleTable(100);
    EXPECT_FALSE(ShowLogChart(this, "a_X.dat", nullptr, nullptr));
    EXPECT_EQ(findLogChartWindow(this), nullptr);

    ASSERT_TRUE(ShowLogChart(this, "C:\\logs\\a_X.dat", table, nullptr));
    ChartWindowWin* pWindow = findLogChartWindow(this);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(chartdriver::title(pWindow->GetSafeHwnd()), "C:\\logs\\a_X.dat - 圖表");
    EXPECT_TRUE(chartdriver::isVisible(pWindow->GetSafeHwnd()));
    const LogSeries* pSeries = pWindow->chart().series();
    ASSERT_NE(pSeries, nullptr);
    EXPECT_EQ(pSeries->size(), 100u);

    // Zoomed in, then Ctrl+G again on the same table: the same window, the same view.
    chartdriver::Key(pWindow->GetSafeHwnd(), chartdriver::kAdd);
    const double dTo = pWindow->chart().visibleTo();
    ASSERT_LT(dTo - pWindow->chart().visibleFrom(), 990);
    ASSERT_TRUE(ShowLogChart(this, "C:\\logs\\a_X.dat", table, nullptr));
    EXPECT_EQ(findLogChartWindow(this), pWindow);
    EXPECT_EQ(pWindow->chart().series(), pSeries);
    EXPECT_EQ(pWindow->chart().visibleTo(), dTo);

    // Another owner, another window.
    ASSERT_TRUE(ShowLogChart(&m_other, "b_X.dat", table, nullptr));
    ASSERT_NE(findLogChartWindow(&m_other), nullptr);
    EXPECT_NE(findLogChartWindow(&m_other), pWindow);

    // Closed by the user (Escape): forgotten, the table let go.
    const std::weak_ptr<const LogTable> held = table;
    table.reset();
    chartdriver::Key(pWindow->GetSafeHwnd(), chartdriver::kEscape);
    EXPECT_EQ(findLogChartWindow(this), nullptr);
    CloseLogChart(&m_other);
    EXPECT_EQ(findLogChartWindow(&m_other), nullptr);
    EXPECT_TRUE(held.expired()) << "a closed chart keeps no table";
}

TEST_F(ChartLauncherTest, FollowsTheListsNextTableAndClosesWhenNothingIsListed) {
    // Following needs a chart: none is opened by it.
    FollowLogChart(this, "a_X.dat", sampleTable(10));
    EXPECT_EQ(findLogChartWindow(this), nullptr);

    ASSERT_TRUE(ShowLogChart(this, "a_X.dat", sampleTable(10), nullptr));
    ChartWindowWin* pWindow = findLogChartWindow(this);
    ASSERT_NE(pWindow, nullptr);
    FollowLogChart(this, "b_X.dat", sampleTable(20));
    ASSERT_EQ(findLogChartWindow(this), pWindow);
    EXPECT_EQ(pWindow->chart().series()->size(), 20u);
    EXPECT_EQ(chartdriver::title(pWindow->GetSafeHwnd()), "b_X.dat - 圖表");

    struct Case {
        const char* name;
        const char* pszPath;
        bool bTable;
    };
    const Case cases[] = {
        {"no table", "c_X.dat", false}, {"no path", nullptr, true}, {"an empty path", "", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ShowLogChart(this, "a_X.dat", sampleTable(10), nullptr));
        void* hWnd = findLogChartWindow(this)->GetSafeHwnd();
        FollowLogChart(this, c.pszPath, c.bTable ? sampleTable(5) : nullptr);
        EXPECT_EQ(findLogChartWindow(this), nullptr);
        EXPECT_FALSE(chartdriver::IsWindow(hWnd));
    }
}

TEST_F(ChartLauncherTest, TheListsCurrentRecordIsHighlightedAndAClickReportsItsRecord) {
    std::vector<int64_t> clicked;
    ASSERT_TRUE(ShowLogChart(this, "a_X.dat", sampleTable(40),
                             [&](int64_t nRecord) { clicked.push_back(nRecord); }));
    ChartWindowWin* pWindow = findLogChartWindow(this);
    ASSERT_NE(pWindow, nullptr);
    const LogChart& chart = pWindow->chart();

    ShowRecordInLogChart(this, 17);
    EXPECT_EQ(chart.highlight(), std::optional<size_t>(17));
    // Indices that are no record change nothing.
    ShowRecordInLogChart(this, 40);
    ShowRecordInLogChart(this, -1);
    EXPECT_EQ(chart.highlight(), std::optional<size_t>(17));
    ShowRecordInLogChart(&m_other, 3);  // no chart there

    const auto at = chart.pointOf(25);
    ASSERT_TRUE(at.has_value());
    chartdriver::click(pWindow->GetSafeHwnd(), static_cast<int>(at->x), static_cast<int>(at->y));
    EXPECT_EQ(clicked, std::vector<int64_t>{25});
}

}  // namespace
