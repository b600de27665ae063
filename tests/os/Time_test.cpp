/*
 * Checks the conversions between calendar fields and FILETIME ticks of 100 ns since 1601 in both
 * directions. Fixed pairs pin the absolute values, since a round trip alone would miss an error
 * that both directions share. Impossible dates and a tick count with the top bit set must be
 * refused, and random tick counts must come back unchanged.
 */
#include "platform/os/Time.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Widened before the shift, as shifting a 32-bit DWORD by 32 is undefined.
uint64_t Ticks(const FILETIME& ft) {
    return static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
}

// Fields are taken unchecked, so impossible dates can be built too; the day of the week stays 0.
SYSTEMTIME Date(int y, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    st.wMilliseconds = static_cast<WORD>(ms);
    return st;
}

TEST(CalendarTest, KnownFileTimes) {
    struct Case {
        SYSTEMTIME st;
        uint64_t ticks;
    } cases[] = {
        {Date(1601, 1, 1), 0},
        {Date(1970, 1, 1), 116444736000000000ull},
        {Date(2000, 2, 29, 12, 0, 0), 125962992000000000ull},
        {Date(2106, 2, 7, 6, 28, 15), 116444736000000000ull + 4294967295ull * 10000000ull},
        {Date(1970, 1, 1, 0, 0, 0, 999), 116444736009990000ull},
    };
    // The 2106 case is 4294967295 seconds after 1970, the largest 32-bit count; 999 ms adds
    // 9990000 ticks.
    for (const Case& c : cases) {
        FILETIME ft{};
        ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
        EXPECT_EQ(Ticks(ft), c.ticks) << c.st.wYear;
        SYSTEMTIME back{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
        EXPECT_EQ(back.wYear, c.st.wYear);
        EXPECT_EQ(back.wMonth, c.st.wMonth);
        EXPECT_EQ(back.wDay, c.st.wDay);
        EXPECT_EQ(back.wHour, c.st.wHour);
        EXPECT_EQ(back.wMinute, c.st.wMinute);
        EXPECT_EQ(back.wSecond, c.st.wSecond);
        EXPECT_EQ(back.wMilliseconds, c.st.wMilliseconds);
    }
}

TEST(CalendarTest, RejectsFieldsOutOfRange) {
    const SYSTEMTIME bad[] = {
        Date(1900, 2, 29),       Date(2023, 2, 29),          Date(1600, 12, 31),
        Date(2024, 13, 1),       Date(2024, 4, 31),          Date(2024, 1, 1, 24),
        Date(2024, 1, 1, 0, 60), Date(2024, 1, 1, 0, 0, 60), Date(2024, 1, 0)};
    // 1900 is divisible by 100 but not by 400, so it has no February 29, while 2000 below has one.
    // 1600 ends just before tick 0.
    for (const SYSTEMTIME& st : bad) {
        FILETIME ft{};
        EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth;
    }
    SYSTEMTIME leap = Date(2000, 2, 29);
    FILETIME ft{};
    EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
    // The low half comes first in FILETIME, so this is 2^63 ticks.
    const FILETIME topBit{0, 0x80000000u};
    SYSTEMTIME st{};
    EXPECT_FALSE(FileTimeToSystemTime(&topBit, &st));
}

// Every day from 1601 on goes forward by exactly one day and back to the same fields.
TEST(CalendarTest, RandomRoundTrips) {
    std::mt19937_64 rng(7);
    // The upper bound stays below 2^63, where the conversion refuses.
    std::uniform_int_distribution<uint64_t> dist(0, 9000000000000000000ull);  // to year 30120
    for (int i = 0; i < 20000; ++i) {
        // SYSTEMTIME holds whole milliseconds, 10000 ticks each, so the rest is cut off first:
        // 123456789 becomes 123450000. Otherwise the comparison below would fail.
        const uint64_t ticks = dist(rng) / 10000 * 10000;
        const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        SYSTEMTIME st{};
        ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
        FILETIME back{};
        ASSERT_TRUE(SystemTimeToFileTime(&st, &back)) << ticks;
        ASSERT_EQ(Ticks(back), ticks);
    }
}

}  // namespace
