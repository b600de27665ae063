/*
 * Checks how a typed date or time becomes a count of calendar seconds since 1970, or a status that
 * tells why it does not. The first test runs a table of texts through ReadTypedTime and compares
 * status, end flag and seconds. The second goes the other way round: it formats log times with the
 * column's own functions and expects each text to read back as its second. Both get from log time
 * to calendar seconds by subtracting kLogTimeOffset in 32-bit unsigned arithmetic, where wrapping
 * round is intended.
 */
#include "listview/TypedTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

#include "datalog/LogColumns.h"
#include "datalog/LogTable.h"
#include "tests/datalog/LogFixture.h"

namespace {

// The cast comes before the subtraction because a signed difference could overflow, while an
// unsigned one wraps. The highest int32 log time, 2147483647, gives 2147454847, the table's "last
// int32 log second".
uint32_t CalendarOf(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>(LogTimeOf(y, mo, d, h, mi, s)) - kLogTimeOffset;
}

// A day that ends the calendar: time alone on it may run past its last second.
constexpr uint32_t kLastSecond = UINT32_MAX;  // 2106/02/07 06:28:15
// The time of day here differs from those typed in the table, so a reading that failed to cut the
// day back to midnight would miss the expected second.
const uint32_t kDay = CalendarOf(2024, 3, 15, 17, 42, 9);

// Seconds and PastEnd share the status Read and differ only in bPastEnd; the other three each
// stand for a status of their own.
enum class Expect { Seconds, PastEnd, Unreadable, DayMonthOrder, Zoned };

// nSeconds is compared only for Expect::Seconds. nDayOf matters only to a time typed without a
// date, so most cases leave it at kDay.
struct TypedCase {
    const char* name;
    const char* typed;
    Expect expect;
    uint32_t nSeconds = 0;
    std::optional<uint32_t> nDayOf = kDay;
};

TEST(TypedTimeTest, TypedTextsReadAsPeopleMeanThem) {
    const uint32_t k1005 = CalendarOf(2024, 3, 15, 10, 5, 0);
    // The two ends of the calendar differ: a date before 1970 reads as second 0, one after the
    // last second sets bPastEnd. On the last day "06:28:16" would be UINT32_MAX + 1 and must be
    // reported so, not wrap to 0. A missing time means midnight and a missing day the first of the
    // month. "15/03/2024" is answered with DayMonthOrder although 15 can be no month, and a zone
    // is answered with Zoned even after a date alone. Full-width digits, signs and spaces count as
    // their plain forms.
    const TypedCase cases[] = {
        // The forms, with and without leading zeros.
        {"slashes", "2024/3/15 10:05", Expect::Seconds, k1005},
        {"dashes", "2024-03-15 10:05", Expect::Seconds, k1005},
        {"T and seconds", "2024-03-15T10:05:30", Expect::Seconds, k1005 + 30},
        {"lower t", "2024-03-15t10:05", Expect::Seconds, k1005},
        {"as the column shows", "2024/03/15 10:05:30", Expect::Seconds, k1005 + 30},
        {"single digits", "2024/3/5 9:05", Expect::Seconds, CalendarOf(2024, 3, 5, 9, 5, 0)},
        {"single digit minute", "2024/3/5 9:5:7", Expect::Seconds, CalendarOf(2024, 3, 5, 9, 5, 7)},
        {"spaces around and between", "  2024/3/15   10:05 \t", Expect::Seconds, k1005},
        {"date alone", "2024/3/15", Expect::Seconds, CalendarOf(2024, 3, 15, 0, 0, 0)},
        {"month alone", "2024-03", Expect::Seconds, CalendarOf(2024, 3, 1, 0, 0, 0)},
        {"last second of a day", "2024/3/15 23:59:59", Expect::Seconds,
         CalendarOf(2024, 3, 15, 23, 59, 59)},
        // A time alone lies on the given day, whatever the time of that day given.
        {"time alone", "10:05", Expect::Seconds, k1005},
        {"time alone, seconds", "10:05:30", Expect::Seconds, k1005 + 30},
        {"time alone, midnight", "0:00", Expect::Seconds, CalendarOf(2024, 3, 15, 0, 0, 0)},
        {"time alone, no day", "10:05", Expect::Unreadable, 0, std::nullopt},
        // Leap years.
        {"Feb 29 of a leap year", "2024/2/29 12:00", Expect::Seconds,
         CalendarOf(2024, 2, 29, 12, 0, 0)},
        {"Feb 29 of 2000", "2000/02/29", Expect::Seconds, CalendarOf(2000, 2, 29, 0, 0, 0)},
        {"Feb 29 of a common year", "2023/2/29", Expect::Unreadable},
        {"Feb 29 of 2100", "2100/2/29", Expect::Unreadable},
        // Fields out of range.
        {"Feb 30", "2024/02/30", Expect::Unreadable},
        {"April 31", "2024/4/31", Expect::Unreadable},
        {"month 13", "2024/13/01", Expect::Unreadable},
        {"month 0", "2024/0/1", Expect::Unreadable},
        {"day 0", "2024/1/0", Expect::Unreadable},
        {"hour 25", "2024/3/15 25:00", Expect::Unreadable},
        {"hour 24", "24:00", Expect::Unreadable},
        {"minute 60", "10:60", Expect::Unreadable},
        {"leap second", "2016/12/31 23:59:60", Expect::Unreadable},
        // The ends of what the column can show.
        {"first second", "1970/1/1 00:00:00", Expect::Seconds, 0},
        {"before 1970", "1969/12/31 23:59:59", Expect::Seconds, 0},
        {"last int32 log second", "2038/01/18 19:14:07", Expect::Seconds, 2147454847u},
        {"last int32 second", "2038/01/19 03:14:07", Expect::Seconds, 2147483647u},
        {"first second past int32", "2038/01/19 03:14:08", Expect::Seconds, 2147483648u},
        {"last second", "2106/02/07 06:28:15", Expect::Seconds, kLastSecond},
        {"past the last second", "2106/02/07 06:28:16", Expect::PastEnd},
        {"far past it", "2200/1/1", Expect::PastEnd},
        {"time alone past it", "06:28:16", Expect::PastEnd, 0, kLastSecond},
        {"time alone up to it", "06:28:15", Expect::Seconds, kLastSecond, kLastSecond},
        // What Chinese input methods give.
        {"full-width", "２０２４／３／１５　１０：０５", Expect::Seconds, k1005},
        {"full-width dashes", "２０２４－０３－１５Ｔ１０：０５：３０", Expect::Seconds,
         k1005 + 30},
        // Zones and offsets.
        {"Z", "2024-03-15T10:05:30Z", Expect::Zoned},
        {"full-width Z", "2024-03-15T10:05:30Ｚ", Expect::Zoned},
        {"offset", "2024/3/15 10:05 +08:00", Expect::Zoned},
        {"offset without colon", "2024/3/15 10:05+0800", Expect::Zoned},
        {"negative offset", "2024-03-15T10:05-05:00", Expect::Zoned},
        {"UTC", "2024/3/15 10:05 UTC", Expect::Zoned},
        {"GMT+8", "2024/3/15 10:05 GMT+8", Expect::Zoned},
        {"abbreviation", "10:05 CST", Expect::Zoned},
        {"date alone, utc", "2024/3/15 utc", Expect::Zoned},
        // Day and month either way round.
        {"day first", "15/03/2024", Expect::DayMonthOrder},
        {"either", "03/04/2024", Expect::DayMonthOrder},
        {"either, with time", "3/4/2024 10:05", Expect::DayMonthOrder},
        {"day first, dashes", "15-03-2024", Expect::DayMonthOrder},
        // Garbage.
        {"empty", "", Expect::Unreadable},
        {"spaces", "   ", Expect::Unreadable},
        {"words", "abc", Expect::Unreadable},
        {"words after", "2024/3/15 10:05 abc", Expect::Unreadable},
        {"mixed separators", "2024/03-15", Expect::Unreadable},
        {"hour alone", "2024/3/15 10", Expect::Unreadable},
        {"T alone", "2024/3/15T", Expect::Unreadable},
        {"a number", "10", Expect::Unreadable},
        {"a year", "2024", Expect::Unreadable},
        {"digits run together", "20240315", Expect::Unreadable},
        {"day and time run together", "2024/3/1510:05", Expect::Unreadable},
        {"fraction of a second", "2024/3/15 10:05:30.5", Expect::Unreadable},
        {"two-digit year", "24/3/15", Expect::Unreadable},
        {"month and day alone", "3/15", Expect::Unreadable},
        {"three-digit month", "2024/003/15", Expect::Unreadable},
        {"other script", "2024年3月15日", Expect::Unreadable},
    };
    for (const TypedCase& c : cases) {
        // All cases share the same assertions, so only this trace tells which one failed.
        SCOPED_TRACE(c.name);
        const TypedTime typed = ReadTypedTime(c.typed, c.nDayOf);
        switch (c.expect) {
            case Expect::Seconds:
                EXPECT_EQ(typed.status, TypedTimeStatus::Read);
                EXPECT_FALSE(typed.bPastEnd);
                EXPECT_EQ(typed.nSeconds, c.nSeconds);
                break;
            case Expect::PastEnd:
                EXPECT_EQ(typed.status, TypedTimeStatus::Read);
                // The seconds are left unchecked here, because a time past the end has no value
                // that fits 32 bits.
                EXPECT_TRUE(typed.bPastEnd);
                break;
            case Expect::Unreadable:
                EXPECT_EQ(typed.status, TypedTimeStatus::Unreadable);
                break;
            case Expect::DayMonthOrder:
                EXPECT_EQ(typed.status, TypedTimeStatus::DayMonthOrder);
                break;
            case Expect::Zoned:
                EXPECT_EQ(typed.status, TypedTimeStatus::Zoned);
                break;
        }
    }
    // A null pointer is answered like an empty text. It stands apart from the table, which holds
    // readable strings only.
    EXPECT_EQ(ReadTypedTime(nullptr, kDay).status, TypedTimeStatus::Unreadable);
}

// Every text the "Date time" column shows reads back as its own second: across 2038, up to
// the calendar's end in 2106, whichever log time stands behind it.
TEST(TypedTimeTest, TheColumnsTextsReadBackAsTheirSeconds) {
    // A fixed seed gives the same times in each run, so a failure can be repeated.
    std::mt19937 rng(2038);
    // The limits of int32, and the seconds around the point where the calendar wraps. Log time
    // 28800 shows as second 0, the start of 1970; 28799 is one less and wraps to 4294967295, the
    // last second in 2106.
    std::vector<int32_t> times = {INT32_MIN, INT32_MAX, 0, -1, 28800, 28799, 28801};
    for (int i = 0; i < 20000; ++i) {
        // The generator gives 32 random bits, so about half of the times are negative.
        times.push_back(static_cast<int32_t>(rng()));
    }
    for (const int32_t nTime : times) {
        SYSTEMTIME st{};
        LogTimeToCalendar(nTime, st);
        char szText[LogRowTexts::kTextSize];
        FormatLogDate(st, szText);
        // No day is passed, so the text must carry its own date; a time alone would come back as
        // Unreadable.
        const TypedTime typed = ReadTypedTime(szText, std::nullopt);
        ASSERT_EQ(typed.status, TypedTimeStatus::Read) << szText;
        // Every 32-bit log time lands inside the calendar, so no text of the column may count as
        // past its end.
        ASSERT_FALSE(typed.bPastEnd) << szText;
        // The same unsigned subtraction as in CalendarOf: for log time -1 it gives 4294967295 -
        // 28800 = 4294938495. The assertions stop at the first failure, so one broken rule does
        // not report thousands of times.
        ASSERT_EQ(typed.nSeconds, static_cast<uint32_t>(nTime) - kLogTimeOffset) << szText;
    }
}

}  // namespace
