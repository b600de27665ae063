#include "listview/RecordSearch.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "tests/datalog/LogFixture.h"

namespace {

struct SecondCase {
    const char* typed;
    std::optional<uint32_t> expected;
};

uint32_t CalendarOf(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>(LogTimeOf(y, mo, d, h, mi, s)) - 28800u;
}

// Texts compare as texts: a prefix is its smallest completion, a month that does not exist
// lies after the year's last, and the calendar ends where the 2106 wrap begins.
TEST(RecordSearchTest, FirstSecondAtOrAfterComparesTheTexts) {
    const SecondCase cases[] = {
        {"", 0u},
        {"1970", 0u},
        {"1970/01/01 00:00:01", 1u},
        {"2024/02/29 12", CalendarOf(2024, 2, 29, 12, 0, 0)},
        {"2024/02/29 12:00:00", CalendarOf(2024, 2, 29, 12, 0, 0)},
        {"2024/02/29 12:00:00 ", CalendarOf(2024, 2, 29, 12, 0, 1)},
        {"2024/13", CalendarOf(2025, 1, 1, 0, 0, 0)},
        {"2024/1", CalendarOf(2024, 10, 1, 0, 0, 0)},  // "01" .. "09" are before "1"
        {"2106/02/07 06:28:15", UINT32_MAX},
        {"2106/02/07 06:28:16", std::nullopt},
        {"abc", std::nullopt},
        {"0", 0u},
    };
    for (const SecondCase& c : cases) {
        EXPECT_EQ(FirstSecondAtOrAfter(c.typed), c.expected) << '"' << c.typed << '"';
    }
}

// Across the 2038 wrap the calendar goes on where the signed time turns negative, and the
// small times lie in 2106: the earliest record at or after a time is found by its calendar,
// not by its signed time.
TEST(RecordSearchTest, TimeRowsFollowTheCalendarAcrossThe2038Wrap) {
    Bytes log;
    for (int32_t t : {INT32_MIN + 60, INT32_MAX, INT32_MIN, 0, INT32_MAX - 60}) {
        AppendSummary(log, t, 0, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    const auto pTable = LogTable::FromBytes(LogKind::Minute, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    const std::vector<uint32_t> order = {0, 1, 2, 3, 4};
    struct Case {
        const char* typed;
        int nRow;
        bool bNoneAfter;
    } const cases[] = {
        {"1970", 4, false},
        {"2038/01/18 19:14:07", 1, false},  // INT32_MAX
        {"2038/01/18 19:14:08", 2, false},  // INT32_MIN, one second on
        {"2038/01/18 19:14:09", 0, false},
        {"2038/01/18 19:13", 4, false},
        {"2038/01/19", 3, false},  // time 0 is 2106/02/06 22:28:16
        {"2106/02/06 22:28:16", 3, false},
        {"2106/02/06 22:28:17", 3, true},
    };
    for (const Case& c : cases) {
        const TimeRow found = FindRowOfTime(*pTable, order, c.typed);
        EXPECT_EQ(found.nRow, c.nRow) << c.typed;
        EXPECT_EQ(found.bNoneAfter, c.bNoneAfter) << c.typed;
    }
}

// The scans go round the ends of the shown order, and not past where they began.
TEST(RecordSearchTest, MarkedRowsAreFoundRoundTheShownOrder) {
    Bytes log;
    for (int32_t t : {100, 200, 200, 300, 400, 400}) {  // records 1 and 4 are marked
        AppendSample(log, t, 0, 1.0f);
    }
    const auto pTable = LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    const std::vector<uint32_t> order = {5, 4, 3, 2, 1, 0};
    struct Case {
        int nFrom;
        bool bForward;
        int nRow;
        bool bWrapped;
    } const cases[] = {
        {-1, true, 1, false},  {1, true, 4, false},  {4, true, 1, true},
        {-1, false, 4, false}, {4, false, 1, false}, {1, false, 4, true},
    };
    for (const Case& c : cases) {
        const FoundRow found = FindMarkedRow(*pTable, order, c.nFrom, c.bForward);
        EXPECT_EQ(found.nRow, c.nRow) << c.nFrom << (c.bForward ? " on" : " back");
        EXPECT_EQ(found.bWrapped, c.bWrapped) << c.nFrom << (c.bForward ? " on" : " back");
    }
    // A single marked row is found again from itself, round the whole list.
    const std::vector<uint32_t> one = {0, 1, 3};
    const FoundRow again = FindMarkedRow(*pTable, one, 1, true);
    EXPECT_EQ(again.nRow, 1);
    EXPECT_TRUE(again.bWrapped);
    EXPECT_EQ(FindRowWithText(*pTable, order, -1, true, "zz", -1).nRow, -1);
}

}  // namespace
