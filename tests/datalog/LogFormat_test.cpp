/*
 * Checks the log format's building blocks against literal values: log times turned into calendar
 * fields, seconds past a period's start, kind letters, record bytes and status bits. The period
 * checks feed the output of LogTimeToCalendar into PeriodRemainder, so they depend on the
 * conversion being right. The record checks compare decoded fields and encoded bytes, which fixes
 * the layout of logs on disk.
 */
#include "datalog/LogFormat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string Calendar(int32_t time) {
    SYSTEMTIME st{};
    LogTimeToCalendar(time, st);
    char text[48];  // room for any WORD in each field
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", st.wYear, st.wMonth, st.wDay,
                  st.wHour, st.wMinute, st.wSecond);
    return text;
}

// Log times run on as unsigned 32-bit numbers: after 2147483647 comes the most negative value,
// then up to -1, and 0 to 28799 follow as the last eight hours in 2106. The earliest time is
// therefore 28800, not 0.
TEST(LogTimeTest, ConvertsLikeTheTable) {
    const struct {
        int32_t time;
        const char* calendar;
    } cases[] = {
        {28800, "1970-01-01 00:00:00"},      {86400, "1970-01-01 16:00:00"},
        {115200, "1970-01-02 00:00:00"},     {1000000000, "2001-09-08 17:46:40"},
        {2147483647, "2038-01-18 19:14:07"}, {-2147483647 - 1, "2038-01-18 19:14:08"},
        {-1, "2106-02-06 22:28:15"},         {0, "2106-02-06 22:28:16"},
        {28799, "2106-02-07 06:28:15"},
    };
    // The conversion holds before the time base is set up and after, however often.
    for (int round = 0; round < 3; ++round) {
        for (const auto& c : cases) {
            EXPECT_EQ(Calendar(c.time), c.calendar) << "log time " << c.time;
        }
        // Comes after the checks, so that the first round runs before this test has set up the
        // time base.
        InitTimeBase();
    }
}

// The remainder is the seconds since the period began, taken from the calendar fields and not from
// the raw number. Log time 32460 is 01:01:00, which leaves 60 in an hour log.
TEST(LogTimeTest, PeriodRemainders) {
    const struct {
        LogKind kind;
        int32_t time;
        unsigned remainder;
    } cases[] = {
        {LogKind::Minute, 28860, 0},
        {LogKind::Minute, 28861, 1},
        {LogKind::Hour, 32400, 0},
        {LogKind::Hour, 32460, 60},
        {LogKind::Day, 115200, 0},
        {LogKind::Day, 86400, 57600},
        {LogKind::Minute, 0, 16},  // a multiple of 60, yet 22:28:16 after the wrap
        {LogKind::Day, 1000000000, 17 * 3600 + 46 * 60 + 40},
        {LogKind::Sample, 12345, 0},  // no period
    };
    for (const auto& c : cases) {
        SYSTEMTIME st{};
        LogTimeToCalendar(c.time, st);
        EXPECT_EQ(PeriodRemainder(c.kind, st), c.remainder)
            << "kind " << static_cast<int>(c.kind) << " time " << c.time;
    }
}

TEST(LogKindTest, OnlyTheFourUppercaseLettersNameKinds) {
    EXPECT_EQ(LogKindFromLetter('X'), LogKind::Sample);
    EXPECT_EQ(LogKindFromLetter('M'), LogKind::Minute);
    EXPECT_EQ(LogKindFromLetter('H'), LogKind::Hour);
    EXPECT_EQ(LogKindFromLetter('D'), LogKind::Day);
    // Goes through every byte value, so lowercase letters and values that are negative as a signed
    // char are refused too.
    for (int c = 0; c < 256; ++c) {
        if (c != 'X' && c != 'M' && c != 'H' && c != 'D') {
            EXPECT_FALSE(LogKindFromLetter(static_cast<char>(c))) << c;
        }
    }
    // A sample is 4 bytes of time, 2 of status and one 4-byte float; a summary has four floats,
    // hence 22.
    EXPECT_EQ(RecordSize(LogKind::Sample), 10);
    EXPECT_EQ(RecordSize(LogKind::Minute), 22);
    EXPECT_EQ(RecordSize(LogKind::Hour), 22);
    EXPECT_EQ(RecordSize(LogKind::Day), 22);
}

TEST(RecordTest, SampleRecordBytes) {
    // Little-endian fields: 0x3B9ACA00 is 1000000000, 0x0603 the status, and 0x3FC00000 the float
    // 1.5.
    const uint8_t bytes[] = {0x00, 0xCA, 0x9A, 0x3B, 0x03, 0x06, 0x00, 0x00, 0xC0, 0x3F};
    const SampleRecord r = DecodeSampleRecord(bytes);
    EXPECT_EQ(r.Time, 1000000000);
    EXPECT_EQ(r.Status, 0x0603);
    EXPECT_EQ(r.LastValue, 1.5f);
    uint8_t out[10] = {};
    EncodeSampleRecord(r, out);
    EXPECT_EQ(0, std::memcmp(out, bytes, sizeof bytes));
}

// Fields at odd offsets, read from a buffer that starts at an odd address.
TEST(RecordTest, SummaryRecordAtUnalignedAddress) {
    uint8_t buffer[1 + kSummaryRecordSize] = {};
    const SummaryRecord in{-2, 0xFFFF, 1.5f, 2.25f, -0.5f, 12345.678f};
    EncodeSummaryRecord(in, buffer + 1);
    const SummaryRecord r = DecodeSummaryRecord(buffer + 1);
    EXPECT_EQ(r.Time, -2);
    EXPECT_EQ(r.Status, 0xFFFF);
    EXPECT_EQ(r.LastValue, 1.5f);
    EXPECT_EQ(r.MaxValue, 2.25f);
    EXPECT_EQ(r.MinValue, -0.5f);
    EXPECT_EQ(r.AvgValue, 12345.678f);
    EXPECT_EQ(buffer[1], 0xFE);  // little-endian
    EXPECT_EQ(ReadLogTime(buffer + 1), -2);
}

// AL is the low nine bits, Q bit 9 and P bit 10; the upper five bits must not leak into any of
// them, as 0xF800 shows. The rows with a single bit set would expose Q and P swapped.
TEST(RecordTest, StatusFields) {
    const struct {
        uint16_t status;
        unsigned al, q, p;
    } cases[] = {
        {0xFFFF, 0x1FF, 1, 1}, {0x0603, 0x03, 1, 1}, {0xF800, 0, 0, 0},
        {0x0200, 0, 1, 0},     {0x0400, 0, 0, 1},    {0x0100, 0x100, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AL(c.status), c.al) << std::hex << c.status;
        EXPECT_EQ(Q(c.status), c.q) << std::hex << c.status;
        EXPECT_EQ(P(c.status), c.p) << std::hex << c.status;
    }
}

}  // namespace
