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

class TimeTicksTest : public ::testing::Test {
protected:
    // A zone far from the log's own, to show that it does not leak in.
    void SetUp() override {
        const char* tz = std::getenv("TZ");
        m_oldZone = tz ? tz : "";
        m_hadZone = tz != nullptr;
        setenv("TZ", "America/St_Johns", 1);
        tzset();
    }
    void TearDown() override {
        if (m_hadZone) {
            setenv("TZ", m_oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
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
        EXPECT_EQ(FormatDateTime(LogCalendarSeconds(logTime)), DateTimeColumn(logTime));
    }
}

// At each zoom, a tick's label is the start of the "Date time" text at its time, and the
// time is a whole step of the calendar.
TEST_F(TimeTicksTest, TicksSitOnCalendarStepsAtEveryZoom) {
    const double wrap = LogCalendarSeconds(INT32_MIN);  // 2038/01/18 19:14:08
    const struct {
        const char* name;
        double from;
        double span;
        size_t labelLength;  // how much of the date text the labels show
    } cases[] = {
        {"years", 0, 60.0 * 365 * 86400, 4},
        {"months", wrap - 200 * 86400.0, 400 * 86400.0, 7},
        {"days across the wrap", wrap - 3 * 86400.0, 6 * 86400.0, 10},
        {"hours across the wrap", wrap - 3 * 3600.0, 6 * 3600.0, 16},
        {"minutes", wrap - 300, 600, 16},
        {"seconds across the wrap", wrap - 4, 8, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TimeTick> ticks = MakeTimeTicks(c.from, c.from + c.span, 8);
        ASSERT_GE(ticks.size(), 2u);
        ASSERT_LE(ticks.size(), 8u);
        for (const TimeTick& tick : ticks) {
            SCOPED_TRACE(tick.label);
            EXPECT_GE(tick.time, c.from);
            EXPECT_LE(tick.time, c.from + c.span);
            const std::string full =
                DateTimeColumn(LogTimeOfCalendarSeconds(static_cast<uint32_t>(tick.time)));
            EXPECT_EQ(tick.label.size(), c.labelLength);
            EXPECT_EQ(full.compare(0, tick.label.size(), tick.label), 0) << full;
            // Nothing below the label's last field: the tick is on a whole step.
            const std::string whole = "0001/01/01 00:00:00";
            EXPECT_EQ(full.substr(tick.label.size()), whole.substr(tick.label.size()));
        }
    }
}

}  // namespace
