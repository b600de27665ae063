// The log as the chart reads it: records in time order, each still knowing its row in the
// file; gaps where the lines break; the records whose status text ends in "X".
#include "chart/LogSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

#include "datalog/LogGaps.h"
#include "tests/datalog/LogFixture.h"

namespace {

template <class T, class A>
std::vector<T> Plain(const std::vector<T, A>& values) {
    return {values.begin(), values.end()};
}

std::vector<uint32_t> Calendar(std::initializer_list<int32_t> logTimes) {
    std::vector<uint32_t> times;
    for (int32_t t : logTimes) {
        times.push_back(LogCalendarSeconds(t));
    }
    return times;
}

TEST(LogSeriesTest, GapsBreakAtMissingPeriodsAndLongSampleSteps) {
    const int32_t m0 = LogTimeOf(2024, 5, 1, 10, 0, 0);
    const struct {
        const char* name;
        LogKind kind;
        std::vector<uint32_t> times;
        std::vector<uint32_t> breaks;
    } cases[] = {
        {"minutes in a row", LogKind::Minute, Calendar({m0, m0 + 60, m0 + 120}), {}},
        {"one minute missing", LogKind::Minute, Calendar({m0, m0 + 60, m0 + 180}), {1}},
        // Off their minute, 10:00:59 and 10:01:01 still lie in neighbouring minutes.
        {"unaligned neighbours", LogKind::Minute, Calendar({m0 + 59, m0 + 61}), {}},
        {"same minute twice", LogKind::Minute, Calendar({m0, m0, m0 + 60}), {}},
        {"hour missing", LogKind::Hour, Calendar({m0, m0 + 3600, m0 + 3 * 3600}), {1}},
        {"day log, days in a row",
         LogKind::Day,
         Calendar({LogTimeOf(2024, 2, 28, 0, 0, 0), LogTimeOf(2024, 2, 29, 0, 0, 0),
                   LogTimeOf(2024, 3, 1, 0, 0, 0)}),
         {}},
        // Median step 10 s: 100 s is not more than ten times it, 101 s is.
        {"sample, ten times the median", LogKind::Sample, {0, 10, 20, 30, 130, 140, 150}, {}},
        {"sample, beyond ten times", LogKind::Sample, {0, 10, 20, 30, 131, 141, 151}, {3}},
        // Repeated times are no steps: the median stays 10 s.
        {"sample, repeats left out", LogKind::Sample, {0, 0, 0, 0, 10, 20, 30, 131}, {6}},
        {"sample, one record", LogKind::Sample, {5}, {}},
        {"sample, all one time", LogKind::Sample, {5, 5, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindGaps(c.kind, c.times), c.breaks);
    }
}

TEST(LogSeriesTest, RecordsAreOrderedByTimeAndKeepTheirFileRows) {
    Bytes log;
    AppendSample(log, 300, 0, 3.0f);
    AppendSample(log, 100, 0, 1.0f);
    AppendSample(log, 200, 0, 2.0f);
    AppendSample(log, 100, 0, 1.5f);  // equal times keep their file order
    LogSeries series;
    BuildLogSeries(LogKind::Sample, log, series);
    EXPECT_EQ(Plain(series.times), Calendar({100, 100, 200, 300}));
    EXPECT_EQ(Plain(series.last), (std::vector<float>{1.0f, 1.5f, 2.0f, 3.0f}));
    EXPECT_EQ(series.FileIndex(0), 1u);
    EXPECT_EQ(series.FileIndex(1), 3u);
    EXPECT_EQ(series.FileIndex(3), 0u);

    Bytes ordered;
    AppendSample(ordered, 100);
    AppendSample(ordered, 200);
    BuildLogSeries(LogKind::Sample, ordered, series);
    EXPECT_TRUE(series.rows.empty()) << "a log in time order needs no row table";
    EXPECT_EQ(series.FileIndex(1), 1u);
}

// Both ways of ordering (a few neighbours swapped, and thoroughly shuffled) keep records of
// equal time in file order, as a stable sort does.
TEST(LogSeriesTest, OrderingIsStableWhetherNearlyOrderedOrShuffled) {
    std::mt19937 random(7);
    for (const bool bShuffled : {false, true}) {
        SCOPED_TRACE(bShuffled ? "shuffled" : "nearly ordered");
        std::vector<int32_t> times;
        for (int i = 0; i < 20'000; ++i) {
            times.push_back(28800 + i / 3 * 60);  // three records a minute
        }
        if (bShuffled) {
            std::shuffle(times.begin(), times.end(), random);
        } else {
            for (size_t i = 0; i + 1 < times.size(); i += 97) {
                std::swap(times[i], times[i + 1]);
            }
        }
        Bytes log;
        for (size_t i = 0; i < times.size(); ++i) {
            AppendSample(log, times[i], 0, static_cast<float>(i));  // the value is the file row
        }
        LogSeries series;
        BuildLogSeries(LogKind::Sample, log, series);
        std::vector<uint32_t> order(times.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return times[a] < times[b]; });
        ASSERT_EQ(series.size(), times.size());
        for (size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(series.FileIndex(i), order[i]) << i;
            ASSERT_EQ(series.last[i], static_cast<float>(order[i])) << i;
            ASSERT_EQ(series.times[i], LogCalendarSeconds(times[order[i]])) << i;
        }
    }
}

// The marks are those of the list's "AL Q P E" column: for sample logs a time equal to the
// next record's in the file, for summary logs a time off its period.
TEST(LogSeriesTest, MarksFollowTheListingsRule) {
    Bytes sample;
    for (int32_t t : {5, 5, 5, 7, 3}) {
        AppendSample(sample, t);
    }
    LogSeries series;
    BuildLogSeries(LogKind::Sample, sample, series);
    // File rows 0 and 1 carry the mark; in time order (3, 5, 5, 5, 7) they stand at 1 and 2.
    ASSERT_EQ(series.marks.size(), 2u);
    EXPECT_EQ(series.FileIndex(series.marks[0]), 0u);
    EXPECT_EQ(series.FileIndex(series.marks[1]), 1u);

    Bytes minutes;
    const int32_t m0 = LogTimeOf(2024, 5, 1, 10, 0, 0);
    for (int32_t t : {m0, m0 + 61, m0 + 120, 0}) {  // log time 0 is 2106/02/06 22:28:16
        AppendSummary(minutes, t);
    }
    BuildLogSeries(LogKind::Minute, minutes, series);
    ASSERT_EQ(series.marks.size(), 2u);
    EXPECT_EQ(series.FileIndex(series.marks[0]), 1u);
    EXPECT_EQ(series.FileIndex(series.marks[1]), 3u);
}

TEST(LogSeriesTest, TheCalendarRunsOnAcrossTheLogTimeWrapOf2038) {
    Bytes log;
    AppendSummary(log, INT32_MIN, 0, 2.0f);       // 2038/01/18 19:14:08 ...
    AppendSummary(log, INT32_MAX - 67, 0, 1.0f);  // ... comes a minute after this one
    LogSeries series;
    BuildLogSeries(LogKind::Minute, log, series);
    EXPECT_EQ(Plain(series.last), (std::vector<float>{1.0f, 2.0f}));
    EXPECT_EQ(series.times[1] - series.times[0], 68u);
    EXPECT_TRUE(series.breaks.empty());
}

TEST(LogSeriesTest, LoadReadsTheFileInPiecesAndSaysWhyItCannot) {
    TempDir dir;
    Bytes log;
    const int n = 200'000;  // more than one read's worth of records
    for (int i = 0; i < n; ++i) {
        AppendSummary(log, 28800 + i * 60, 0, static_cast<float>(i), i + 1.0f, i - 1.0f, i);
    }
    log.push_back(0xAB);  // a trailing byte makes no record
    WriteBytes(dir.Path("big_M.dat"), log);
    LogSeries series;
    ASSERT_EQ(LoadLogSeries(dir.Path("big_M.dat").c_str(), series).status, SeriesLoad::Loaded);
    ASSERT_EQ(series.size(), static_cast<size_t>(n));
    EXPECT_EQ(series.kind, LogKind::Minute);
    EXPECT_EQ(series.last[n - 1], n - 1.0f);
    EXPECT_EQ(series.max[12345], 12346.0f);
    EXPECT_EQ(series.min[12345], 12344.0f);
    EXPECT_TRUE(series.marks.empty());
    EXPECT_TRUE(series.breaks.empty());

    WriteBytes(dir.Path("log_m.dat"), log);
    EXPECT_EQ(LoadLogSeries(dir.Path("log_m.dat").c_str(), series).status, SeriesLoad::NoKind);
    const SeriesLoadResult missing = LoadLogSeries(dir.Path("gone_M.dat").c_str(), series);
    EXPECT_EQ(missing.status, SeriesLoad::OpenFailed);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_EQ(series.size(), 0u);
}

}  // namespace
