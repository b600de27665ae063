#include "listview/RecordSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "listview/TypedTime.h"
#include "platform/ui/BackgroundWork.h"
#include "tests/datalog/LogFixture.h"

namespace {

uint32_t CalendarOf(int y, int mo, int d, int h, int mi, int s) {
    return static_cast<uint32_t>(LogTimeOf(y, mo, d, h, mi, s)) - kLogTimeOffset;
}

std::optional<uint32_t> SecondsOf(const char* pszTyped) {
    const TypedTime typed = ReadTypedTime(pszTyped, std::nullopt);
    EXPECT_EQ(typed.status, TypedTimeStatus::Read) << pszTyped;
    return typed.bPastEnd ? std::nullopt : std::optional<uint32_t>(typed.nSeconds);
}

// Minute records out of order, 10:05 twice: the earliest at or after a time is found by
// time in any shown order, the first shown of equal times wins, and a time past them all
// finds none.
TEST(RecordSearchTest, TheEarliestRecordAtOrAfterATimeInAnyShownOrder) {
    Bytes log;
    for (int nMinute : {3, 1, 5, 5, 2}) {  // records 0 to 4
        AppendSummary(log, LogTimeOf(2024, 3, 15, 10, nMinute, 0), 0, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    const auto pTable = LogTable::FromBytes(LogKind::Minute, log.data(), log.size());
    ASSERT_NE(pTable, nullptr);
    const std::vector<uint32_t> file = {0, 1, 2, 3, 4};
    const std::vector<uint32_t> reversed = {4, 3, 2, 1, 0};
    const std::vector<uint32_t> ascending = {1, 4, 0, 2, 3};
    const std::vector<uint32_t> some = {3, 0};  // marked-only shows a few
    const std::vector<uint32_t> none;
    const uint32_t k1000 = CalendarOf(2024, 3, 15, 10, 0, 0);
    struct Case {
        const char* name;
        const std::vector<uint32_t>& order;
        std::optional<uint32_t> nFirst;
        int nRow;
        bool bNoneAfter;
    } const cases[] = {
        {"file order, between", file, k1000 + 4 * 60, 2, false},
        {"file order, exact", file, k1000 + 60, 1, false},
        {"file order, a second on", file, k1000 + 60 + 1, 4, false},
        {"file order, before all", file, 0, 1, false},
        {"file order, the last time", file, k1000 + 5 * 60, 2, false},
        {"file order, past all", file, k1000 + 5 * 60 + 1, -1, true},
        {"file order, past any time", file, std::nullopt, -1, true},
        {"reversed, equal times", reversed, k1000 + 4 * 60, 1, false},
        {"ascending", ascending, k1000 + 2 * 60 + 30, 2, false},
        {"ascending, before all", ascending, k1000, 0, false},
        {"ascending, equal times", ascending, k1000 + 5 * 60, 3, false},
        {"a few rows", some, k1000 + 60, 1, false},
        {"a few rows, past them", some, k1000 + 5 * 60 + 1, -1, true},
        {"no rows", none, k1000, -1, false},
    };
    for (const Case& c : cases) {
        const TimeRow found = FindRowOfTime(*pTable, c.order, c.nFirst);
        EXPECT_EQ(found.nRow, c.nRow) << c.name;
        EXPECT_EQ(found.bNoneAfter, c.bNoneAfter) << c.name;
    }
    // The file order without an array.
    EXPECT_EQ(FindRowOfTime(*pTable, RowOrder::FileOrder(5), k1000 + 4 * 60).nRow, 2);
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
        {"1970/1/1", 4, false},
        {"2038/01/18 19:14:07", 1, false},  // INT32_MAX
        {"2038/01/18 19:14:08", 2, false},  // INT32_MIN, one second on
        {"2038/01/18 19:14:09", 0, false},
        {"2038/01/18 19:13", 4, false},
        {"2038/01/19", 3, false},  // time 0 is 2106/02/06 22:28:16
        {"2106/02/06 22:28:16", 3, false},
        {"2106/02/06 22:28:17", -1, true},
        {"2106/02/07 06:28:16", -1, true},  // past the calendar's last second
    };
    for (const Case& c : cases) {
        const TimeRow found = FindRowOfTime(*pTable, order, SecondsOf(c.typed));
        EXPECT_EQ(found.nRow, c.nRow) << c.typed;
        EXPECT_EQ(found.bNoneAfter, c.bNoneAfter) << c.typed;
    }
}

// The search as the window first did it: every row's seven texts made in full, each looked
// through; the oracle the quicker search must agree with.
FoundRow FindTextByFullRows(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                            const std::string& strText, int nColumn) {
    FoundRow found;
    const auto folded = [](std::string str) {
        for (char& c : str) {
            c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        }
        return str;
    };
    const std::string strWanted = folded(strText);
    const auto holds = [&](const char* psz) {
        return folded(psz).find(strWanted) != std::string::npos;
    };
    const int64_t n = static_cast<int64_t>(order.size());
    int64_t nRow = nFrom < 0 ? (bForward ? -1 : n) : nFrom;
    LogRowTexts row;
    for (int64_t nSeen = 0; nSeen < n && !strText.empty(); ++nSeen) {
        nRow += bForward ? 1 : -1;
        if (nRow >= n || nRow < 0) {
            nRow = bForward ? 0 : n - 1;
            found.bWrapped = found.bWrapped || nFrom >= 0;
        }
        table.FormatRow(order[static_cast<size_t>(nRow)], row);
        bool bHeld = false;
        for (int i = 0; i < kLogColumnCount; ++i) {
            bHeld = bHeld || ((nColumn < 0 || nColumn >= kLogColumnCount || nColumn == i) &&
                              holds(row.szTexts[i]));
        }
        if (bHeld) {
            found.nRow = static_cast<int>(nRow);
            return found;
        }
    }
    found.bWrapped = false;
    return found;
}

// A log of what loggers write with a few strange values, every record a period on with
// repeats and off-period times.
std::shared_ptr<const LogTable> MixedLog(LogKind kind, uint32_t nRecords, uint32_t nSeed) {
    std::mt19937 rng(nSeed);
    Bytes log;
    const int32_t nStep = kind == LogKind::Sample ? 1 : static_cast<int32_t>(PeriodSeconds(kind));
    int32_t t = LogTimeOf(2019, 12, 30, 23, 0, 0);
    for (uint32_t i = 0; i < nRecords; ++i, t += nStep) {
        const int32_t nTime = rng() % 50 == 0 ? t - static_cast<int32_t>(rng() % 3) : t;
        const auto wStatus = static_cast<uint16_t>(rng() % 6 == 0 ? rng() : 0);
        float f = static_cast<float>(static_cast<int>(rng() % 400000) - 100000) / 1000.0f;
        if (rng() % 997 == 0) {
            f = rng() % 2 == 0 ? std::numeric_limits<float>::quiet_NaN()
                               : -std::numeric_limits<float>::infinity();
        }
        if (kind == LogKind::Sample) {
            AppendSample(log, nTime, wStatus, f);
        } else {
            AppendSummary(log, nTime, wStatus, f, f + 1.25f, f - 0.5f, f / 3.0f);
        }
    }
    return LogTable::FromBytes(kind, log.data(), log.size());
}

// Texts cut from the rows' own texts, in either case, and texts no row holds or no column
// can: each found where the full rows find it, from any row, either way, in any column.
TEST(RecordSearchTest, TextsAreFoundWhereTheFullRowsFindThem) {
    std::mt19937 rng(4);
    for (LogKind kind : {LogKind::Sample, LogKind::Minute, LogKind::Day}) {
        SCOPED_TRACE(LogKindLetter(kind));
        const auto pTable = MixedLog(kind, 800, 11);
        ASSERT_NE(pTable, nullptr);
        std::vector<uint32_t> shuffled(pTable->Count());
        std::iota(shuffled.begin(), shuffled.end(), 0u);
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::vector<std::string> texts = {
            "zz", "x", "X ", "ff",    "1ff",           "nan",      "-INF",  "/13/",        ":60",
            "-",  ".", " ",  "0 0 X", "2019/12/31 23", "99999.99", "28800", "123456789012"};
        LogRowTexts row;
        for (int i = 0; i < 30; ++i) {
            pTable->FormatRow(static_cast<uint32_t>(rng() % pTable->Count()), row);
            const std::string strCell = row.szTexts[rng() % kLogColumnCount];
            if (strCell.empty()) {
                continue;
            }
            const size_t nAt = rng() % strCell.size();
            std::string strText = strCell.substr(nAt, 1 + rng() % (strCell.size() - nAt));
            if (rng() % 2 == 0) {
                for (char& c : strText) {
                    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
                }
            }
            texts.push_back(strText);
        }
        const int n = static_cast<int>(pTable->Count());
        for (const std::string& strText : texts) {
            for (int nColumn = -1; nColumn <= kLogColumnCount; ++nColumn) {
                for (bool bForward : {true, false}) {
                    for (int nFrom : {-1, n / 3, n - 1}) {
                        for (const RowOrder order :
                             {RowOrder::FileOrder(pTable->Count()), RowOrder(shuffled)}) {
                            const FoundRow expected = FindTextByFullRows(
                                *pTable, order, nFrom, bForward, strText, nColumn);
                            const FoundRow found = FindRowWithText(*pTable, order, nFrom, bForward,
                                                                   strText.c_str(), nColumn);
                            ASSERT_EQ(found.nRow, expected.nRow)
                                << '"' << strText << "\" column " << nColumn << " from " << nFrom
                                << (bForward ? " on" : " back");
                            ASSERT_EQ(found.bWrapped, expected.bWrapped)
                                << '"' << strText << "\" column " << nColumn << " from " << nFrom
                                << (bForward ? " on" : " back");
                            ASSERT_FALSE(found.bCancelled);
                        }
                    }
                }
            }
        }
    }
}

// A log of many pieces, searched by as many threads as there are: the first match in the
// walk's order wins, also when a later piece holds one too and is looked through first, and
// also at the edges of the pieces; a search cancelled before it starts finds nothing.
TEST(RecordSearchTest, ALongSearchFindsTheFirstMatchInTheWalksOrder) {
    const auto pTable = MixedLog(LogKind::Sample, 140000, 12);
    ASSERT_NE(pTable, nullptr);
    const int n = static_cast<int>(pTable->Count());
    const RowOrder order = RowOrder::FileOrder(pTable->Count());
    LogRowTexts row;
    std::vector<std::string> texts = {"/13/", "-999.99"};
    for (uint32_t i : {65535u, 65536u, 131072u, 139990u, 3u}) {
        pTable->FormatRow(i, row);
        texts.emplace_back(row.szTexts[i % 2]);
    }
    for (const std::string& strText : texts) {
        for (bool bForward : {true, false}) {
            for (int nFrom : {-1, n - 1}) {
                const FoundRow expected =
                    FindTextByFullRows(*pTable, order, nFrom, bForward, strText, -1);
                WorkProgress progress;
                const FoundRow found = FindRowWithText(*pTable, order, nFrom, bForward,
                                                       strText.c_str(), -1, &progress);
                EXPECT_EQ(found.nRow, expected.nRow)
                    << '"' << strText << "\" from " << nFrom << (bForward ? " on" : " back");
                EXPECT_EQ(found.bWrapped, expected.bWrapped)
                    << '"' << strText << "\" from " << nFrom << (bForward ? " on" : " back");
            }
        }
    }
    WorkProgress cancelled;
    cancelled.Cancel();
    const FoundRow found = FindRowWithText(*pTable, order, -1, true, "/13/", -1, &cancelled);
    EXPECT_TRUE(found.bCancelled);
    EXPECT_EQ(found.nRow, -1);
    EXPECT_TRUE(FindMarkedRow(*pTable, order, -1, true, &cancelled).bCancelled);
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
