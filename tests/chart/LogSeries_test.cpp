// The log as the chart reads it from the listed table: records in time order, each still
// knowing its index in the table; gaps where the lines break; the records whose status text
// ends in "X"; block extremes that aggregate as the records do.
#include "chart/LogSeries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <random>

#include "datalog/LogGaps.h"
#include "tests/datalog/LogFixture.h"

namespace {

std::shared_ptr<const LogTable> Table(LogKind kind, const Bytes& log) {
    return LogTable::FromBytes(kind, log.data(), log.size());
}

std::shared_ptr<const LogSeries> Series(LogKind kind, const Bytes& log) {
    auto series = LogSeries::make(Table(kind, log));
    EXPECT_NE(series, nullptr);
    return series;
}

std::vector<uint32_t> TimesOf(const LogSeries& series) {
    std::vector<uint32_t> times;
    for (size_t p = 0; p < series.size(); ++p) {
        times.push_back(series.time(p));
    }
    return times;
}

std::vector<uint32_t> FileRowsOf(const LogSeries& series, std::span<const uint32_t> positions) {
    std::vector<uint32_t> rows;
    for (uint32_t p : positions) {
        rows.push_back(series.fileIndex(p));
    }
    return rows;
}

std::vector<uint32_t> Calendar(std::initializer_list<int32_t> logTimes) {
    std::vector<uint32_t> times;
    for (int32_t t : logTimes) {
        times.push_back(LogCalendarSeconds(t));
    }
    return times;
}

// Every case is checked on the times alone and on a sample or summary table of them.
TEST(LogSeriesTest, GapsBreakAtMissingPeriodsAndLongSampleSteps) {
    const int32_t m0 = LogTimeOf(2024, 5, 1, 10, 0, 0);
    const uint32_t day = 86400;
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
        // Steps 1, 1, 1, 11, 11, 11: the upper median, 11, puts no step beyond 110 s.
        {"sample, even count, upper median", LogKind::Sample, {0, 1, 2, 3, 14, 25, 36}, {}},
        // Steps of a day have digits above the low 16 bits.
        {"sample, daily, ten days", LogKind::Sample, {0, day, 2 * day, 12 * day, 13 * day}, {}},
        {"sample, daily, beyond ten days",
         LogKind::Sample,
         {0, day, 2 * day, 12 * day + 1, 13 * day + 1},
         {2}},
        {"sample, one record", LogKind::Sample, {5}, {}},
        {"sample, all one time", LogKind::Sample, {5, 5, 5}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findGaps(c.kind, c.times), c.breaks);
        Bytes log;
        for (uint32_t t : c.times) {
            if (c.kind == LogKind::Sample) {
                AppendSample(log, LogTimeOfCalendarSeconds(t));
            } else {
                AppendSummary(log, LogTimeOfCalendarSeconds(t));
            }
        }
        const auto series = Series(c.kind, log);
        ASSERT_NE(series, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(series->breaks().begin(), series->breaks().end()),
                  c.breaks);
    }
}

TEST(LogSeriesTest, RecordsAreOrderedByTimeAndKeepTheirIndexInTheTable) {
    Bytes log;
    AppendSample(log, 300, 0, 3.0f);
    AppendSample(log, 100, 0, 1.0f);
    AppendSample(log, 200, 0, 2.0f);
    AppendSample(log, 100, 0, 1.5f);  // equal times keep their file order
    auto series = Series(LogKind::Sample, log);
    EXPECT_EQ(TimesOf(*series), Calendar({100, 100, 200, 300}));
    std::vector<float> last;
    for (size_t p = 0; p < series->size(); ++p) {
        last.push_back(series->value(p, LogValue::Last));
    }
    EXPECT_EQ(last, (std::vector<float>{1.0f, 1.5f, 2.0f, 3.0f}));
    EXPECT_EQ(series->fileIndex(0), 1u);
    EXPECT_EQ(series->fileIndex(1), 3u);
    EXPECT_EQ(series->fileIndex(3), 0u);
    EXPECT_FALSE(series->inFileOrder());

    Bytes ordered;
    AppendSample(ordered, 100);
    AppendSample(ordered, 200);
    AppendSample(ordered, 200);
    series = Series(LogKind::Sample, ordered);
    EXPECT_TRUE(series->inFileOrder()) << "a log in time order needs no row table";
    EXPECT_EQ(series->fileIndex(1), 1u);
}

// Writes one record in every `every` that many places later in the file than its time puts it.
void WriteLate(std::vector<int32_t>& times, size_t every, size_t places) {
    for (size_t i = 0; i + places < times.size(); i += every) {
        std::rotate(times.begin() + static_cast<std::ptrdiff_t>(i),
                    times.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    times.begin() + static_cast<std::ptrdiff_t>(i + places + 1));
    }
}

// Each way of ordering (records a little late, one record far from its place, thoroughly
// shuffled) keeps records of equal time in file order, as a stable sort does.
TEST(LogSeriesTest, OrderingIsStableHoweverDisorderedTheFileIs) {
    std::mt19937 random(7);
    const size_t n = 60'000;
    const struct {
        const char* name;
        std::function<void(std::vector<int32_t>&)> disorder;
    } cases[] = {
        {"neighbours swapped",
         [](std::vector<int32_t>& times) {
             for (size_t i = 0; i + 1 < times.size(); i += 97) {
                 std::swap(times[i], times[i + 1]);
             }
         }},
        {"every 1000th record 20 places late",
         [](std::vector<int32_t>& times) { WriteLate(times, 1000, 20); }},
        {"every 1000th record 500 places late",
         [](std::vector<int32_t>& times) { WriteLate(times, 1000, 500); }},
        {"one record 3000 places late",
         [](std::vector<int32_t>& times) { WriteLate(times, times.size(), 3000); }},
        {"the first record last",
         [](std::vector<int32_t>& times) {
             std::rotate(times.begin(), times.begin() + 1, times.end());
         }},
        {"shuffled",
         [&](std::vector<int32_t>& times) { std::shuffle(times.begin(), times.end(), random); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int32_t> times;
        for (size_t i = 0; i < n; ++i) {
            times.push_back(static_cast<int32_t>(28800 + i / 3 * 60));  // three records a minute
        }
        c.disorder(times);
        Bytes log;
        for (size_t i = 0; i < times.size(); ++i) {
            AppendSample(log, times[i], 0, static_cast<float>(i));  // the value is the file row
        }
        const auto series = Series(LogKind::Sample, log);
        std::vector<uint32_t> order(times.size());
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return times[a] < times[b]; });
        ASSERT_EQ(series->size(), times.size());
        for (size_t i = 0; i < order.size(); ++i) {
            ASSERT_EQ(series->fileIndex(i), order[i]) << i;
            ASSERT_EQ(series->value(i, LogValue::Last), static_cast<float>(order[i])) << i;
            ASSERT_EQ(series->time(i), LogCalendarSeconds(times[order[i]])) << i;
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
    auto series = Series(LogKind::Sample, sample);
    // File rows 0 and 1 carry the mark; in time order (3, 5, 5, 5, 7) they stand at 1 and 2.
    EXPECT_EQ(std::vector<uint32_t>(series->marks().begin(), series->marks().end()),
              (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(FileRowsOf(*series, series->marks()), (std::vector<uint32_t>{0, 1}));

    Bytes minutes;
    const int32_t m0 = LogTimeOf(2024, 5, 1, 10, 0, 0);
    for (int32_t t : {m0, m0 + 61, m0 + 120, 0}) {  // log time 0 is 2106/02/06 22:28:16
        AppendSummary(minutes, t);
    }
    series = Series(LogKind::Minute, minutes);
    EXPECT_EQ(FileRowsOf(*series, series->marks()), (std::vector<uint32_t>{1, 3}));
}

TEST(LogSeriesTest, TheCalendarRunsOnAcrossTheLogTimeWrapOf2038) {
    Bytes log;
    AppendSummary(log, INT32_MIN, 0, 2.0f);       // 2038/01/18 19:14:08 ...
    AppendSummary(log, INT32_MAX - 67, 0, 1.0f);  // ... comes a minute after this one
    const auto series = Series(LogKind::Minute, log);
    EXPECT_EQ(series->value(0, LogValue::Last), 1.0f);
    EXPECT_EQ(series->value(1, LogValue::Last), 2.0f);
    EXPECT_EQ(series->time(1) - series->time(0), 68u);
    EXPECT_TRUE(series->breaks().empty());
}

TEST(LogSeriesTest, EmptyAndSingleRecordTablesAndNoTable) {
    EXPECT_EQ(LogSeries::make(nullptr), nullptr);
    Bytes log;
    log.push_back(0xAB);  // a trailing byte makes no record
    auto series = Series(LogKind::Minute, log);
    EXPECT_EQ(series->size(), 0u);
    EXPECT_TRUE(series->inFileOrder());
    EXPECT_TRUE(series->marks().empty());
    log.clear();
    AppendSummary(log, 28800 + 7, 0, 1.0f);
    series = Series(LogKind::Minute, log);
    ASSERT_EQ(series->size(), 1u);
    EXPECT_EQ(series->marks().size(), 1u);
    EXPECT_TRUE(series->breaks().empty());
}

// Each series reads its own field of the record, and the aggregate over whole blocks gives
// the points that reading every record gives, on a table out of time order with values
// that cannot be drawn.
TEST(LogSeriesTest, SeriesReadTheirFieldsAndBlocksAggregateAsEveryRecord) {
    std::mt19937 random(11);
    std::normal_distribution<float> noise(0.0f, 3.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    Bytes log;
    const int n = 50'000;
    for (int i = 0; i < n; ++i) {
        float v = noise(random);
        if (i % 997 == 0) {
            v = nan;
        } else if (i % 1999 == 0) {
            v = -inf;
        }
        // The minute is the record's rank; every 50th pair is written the wrong way round.
        const int minute = (i % 100 == 1) ? i - 1 : (i % 100 == 0 && i + 1 < n) ? i + 1 : i;
        AppendSummary(log, 28800 + minute * 60, 0, v, v + 10, v - 10, v + 1);
    }
    // Every record of a long run not drawable: its blocks hold nothing finite.
    for (int i = 20'000; i < 20'300; ++i) {
        EncodeSummaryRecord({28800 + i * 60, 0, nan, nan, nan, nan},
                            log.data() + static_cast<size_t>(i) * kSummaryRecordSize);
    }
    const auto series = Series(LogKind::Minute, log);
    ASSERT_EQ(series->size(), static_cast<size_t>(n));
    ASSERT_FALSE(series->inFileOrder());
    const auto table = series->table();
    for (size_t p : {size_t{2}, size_t{101}, size_t{4321}}) {
        const uint8_t* record = table->Record(series->fileIndex(p));
        const SummaryRecord r = DecodeSummaryRecord(record);
        EXPECT_EQ(series->value(p, LogValue::Last), r.LastValue);
        EXPECT_EQ(series->value(p, LogValue::Max), r.MaxValue);
        EXPECT_EQ(series->value(p, LogValue::Min), r.MinValue);
        EXPECT_EQ(series->value(p, LogValue::Avg), r.AvgValue);
        EXPECT_NE(r.MaxValue, r.LastValue);
    }

    const double first = series->time(0);
    const double last = series->time(n - 1) + 1.0;
    const struct {
        const char* name;
        ColumnScale scale;
    } views[] = {
        {"everything, columns of many blocks", {first, last, 64}},
        {"columns of a few blocks", {first, last, 250}},
        {"a column across the run", {first + 19'936 * 60.0, first + 20'364 * 60.0, 1}},
        {"a column inside the run", {first + 20'010 * 60.0, first + 20'290 * 60.0, 1}},
        {"records wider than a column", {first + 1000 * 60.0, first + 1100 * 60.0, 640}},
    };
    for (const auto& v : views) {
        SCOPED_TRACE(v.name);
        std::vector<ColumnSpan> spans;
        splitIntoColumns(series->times(), 0, series->size(), v.scale, spans);
        for (LogValue value : {LogValue::Last, LogValue::Max, LogValue::Min, LogValue::Avg}) {
            std::vector<ColumnPoint> everyRecord;
            std::vector<ColumnPoint> blocks;
            aggregateSpans(spans, series->values(value), everyRecord);
            aggregateSpans(spans, series->values(value), blocks, &series->blocks(value));
            ASSERT_EQ(blocks.size(), everyRecord.size());
            for (size_t i = 0; i < blocks.size(); ++i) {
                ASSERT_EQ(blocks[i].column, everyRecord[i].column) << i;
                ASSERT_EQ(blocks[i].value, everyRecord[i].value) << i;
            }
        }
    }
}

}  // namespace

namespace {

// Flags counted through blocks agree with every record read, over any range of positions,
// for a log in time order and for one whose records are scattered.
TEST(LogSeriesTest, FlagCountsAgreeWithTheRecords) {
    std::mt19937 random(7);
    for (const bool shuffled : {false, true}) {
        Bytes log;
        const int32_t start = LogTimeOf(2024, 5, 1, 0, 0, 0);
        std::vector<int32_t> times(3000);
        std::iota(times.begin(), times.end(), start);
        if (shuffled) {
            std::shuffle(times.begin(), times.end(), random);
        }
        for (int32_t time : times) {
            // AL often, Q in runs, P never.
            const uint16_t al = random() % 3 == 0 ? static_cast<uint16_t>(random() % 5) : 0;
            const uint16_t q = (time - start) / 200 % 2 == 0 ? 1u << 9 : 0;
            AppendSample(log, time, static_cast<uint16_t>(al | q), 1.0f);
        }
        const auto series = Series(LogKind::Sample, log);
        ASSERT_NE(series, nullptr);
        EXPECT_TRUE(series->hasFlag(LogFlag::Alarm));
        EXPECT_TRUE(series->hasFlag(LogFlag::Quality));
        EXPECT_FALSE(series->hasFlag(LogFlag::P));
        for (int round = 0; round < 300; ++round) {
            size_t begin = random() % (series->size() + 1);
            size_t end = random() % (series->size() + 1);
            if (begin > end) {
                std::swap(begin, end);
            }
            for (LogFlag flag : {LogFlag::Alarm, LogFlag::Quality, LogFlag::P}) {
                size_t expected = 0;
                for (size_t p = begin; p < end; ++p) {
                    expected += series->isFlagged(flag, p);
                }
                EXPECT_EQ(series->countFlagged(flag, begin, end), expected)
                    << "shuffled " << shuffled << " [" << begin << ", " << end << ")";
            }
        }
    }
}

}  // namespace
