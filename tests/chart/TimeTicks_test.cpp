// The time axis reads as the list's "Date time" column, whatever the machine's time zone.
#include "chart/TimeTicks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "datalog/LogGaps.h"
#include "datalog/LogListing.h"
#include "tests/datalog/LogFixture.h"

namespace {

std::string DateTimeColumn(int32_t logTime) {
    Bytes record;
    AppendSample(record, logTime);
    LogRowTexts row;
    FormatLogRow(LogKind::Sample, record.data(), false, row);
    return row.szTexts[1];
}

// Sets the C library's time zone (null: none set).
void SetZone(const char* zone) {
#ifdef _WIN32
    _putenv_s("TZ", zone ? zone : "");  // an empty value removes it
    _tzset();
#else
    if (zone) {
        setenv("TZ", zone, 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
#endif
}

class TimeTicksTest : public ::testing::Test {
protected:
    // A zone far from the log's own, half an hour off the others, to show that it does not
    // leak in.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_oldZone = tz ? tz : "";
        m_hadZone = tz != nullptr;
#ifdef _WIN32
        SetZone("NST3:30NDT");
#else
        SetZone("America/St_Johns");
#endif
    }
    void TearDown() override {
        SetZone(m_hadZone ? m_oldZone.c_str() : nullptr);
    }

private:
    std::string m_oldZone;
    bool m_hadZone = false;
};

TEST_F(TimeTicksTest, TextsAreTheDateTimeColumns) {
    const int32_t cases[] = {
        28800,       // 1970/01/01 00:00:00
        1000000000,  // 2001/09/08 17:46:40
        LogTimeOf(2024, 2, 29, 23, 59, 59),
        INT32_MAX,  // the last log time before the wrap
        INT32_MIN,  // the first after it, one second later on the calendar
        -1,         // 2106/02/06 22:28:15
        0,          // 2106/02/06 22:28:16
    };
    for (int32_t logTime : cases) {
        SCOPED_TRACE(logTime);
        EXPECT_EQ(formatDateTime(LogCalendarSeconds(logTime)), DateTimeColumn(logTime));
    }
}

std::string Labels(const std::vector<TimeTick>& ticks) {
    std::string text;
    for (const TimeTick& tick : ticks) {
        text += (text.empty() ? "" : " ") + tick.label;
        if (!tick.context.empty()) {
            text += "|" + tick.context;
        }
    }
    return text;
}

double Calendar(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return LogCalendarSeconds(LogTimeOf(year, month, day, hour, minute, second));
}

// At each zoom the ticks sit on whole steps of the calendar and say only what changes from
// one to the next, the date (or the year) under the first and where it changes: "label" and
// "label|context" below, for an axis of 800 pixels with digits 7 pixels wide.
TEST_F(TimeTicksTest, RangesGetCalendarStepsAndTwoLevelLabels) {
    const double wrap = LogCalendarSeconds(INT32_MIN);  // 2038/01/18 19:14:08
    const struct {
        const char* name;
        double from;
        double to;
        int overhang;
        const char* labels;
    } cases[] = {
        {"seconds across the wrap", wrap - 4, wrap + 4, 40,
         "19:14:04|2038/01/18 19:14:05 19:14:06 19:14:07 19:14:08 19:14:09 19:14:10 19:14:11 "
         "19:14:12"},
        {"seconds across midnight", Calendar(2024, 5, 1, 23, 59, 50),
         Calendar(2024, 5, 2, 0, 0, 10), 40,
         "23:59:50|2024/05/01 23:59:55 00:00:00|2024/05/02 00:00:05 00:00:10"},
        {"two minutes", Calendar(2024, 5, 1, 10, 0, 0), Calendar(2024, 5, 1, 10, 2, 0), 40,
         "10:00:00|2024/05/01 10:00:15 10:00:30 10:00:45 10:01:00 10:01:15 10:01:30 10:01:45 "
         "10:02:00"},
        {"no room for a label at the start", Calendar(2024, 5, 1, 10, 0, 0),
         Calendar(2024, 5, 1, 10, 2, 0), 0,
         "10:00:15|2024/05/01 10:00:30 10:00:45 10:01:00 10:01:15 10:01:30 10:01:45"},
        {"hours from the wrap past midnight", wrap, wrap + 8 * 3600.0, 40,
         "20:00|2038/01/18 21:00 22:00 23:00 00:00|2038/01/19 01:00 02:00 03:00"},
        {"days across the end of February", Calendar(2024, 2, 20), Calendar(2024, 3, 10), 40,
         "02/21|2024 02/23 02/25 02/27 03/01 03/03 03/05 03/07 03/09"},
        {"half months across a year", Calendar(2023, 10, 1), Calendar(2024, 4, 1), 40,
         "10/01|2023 10/16 11/01 11/16 12/01 12/16 01/01|2024 01/16 02/01 03/01 03/16 04/01"},
        {"quarters", Calendar(2023, 1, 1), Calendar(2025, 1, 1), 40,
         "2023/01 2023/04 2023/07 2023/10 2024/01 2024/04 2024/07 2024/10 2025/01"},
        {"every year a log can hold", 0, 4294967295.0, 40,
         "1970 1980 1990 2000 2010 2020 2030 2040 2050 2060 2070 2080 2090 2100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Labels(makeTimeTicks(c.from, c.to, 800, 7, c.overhang)), c.labels);
    }
}

}  // namespace
