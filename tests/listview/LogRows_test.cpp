// The log list's rows without a window: orders, marked only, the selection as records and
// the texts of the rows painted.
#include "listview/LogRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "listview/RecordSearch.h"
#include "platform/ui/BackgroundWork.h"
#include "tests/datalog/LogFixture.h"

namespace {

// Six minute records, out of time order, two of them off their minute (marked X).
std::shared_ptr<const LogTable> MinuteTable() {
    Bytes log;
    const int32_t t0 = LogTimeOf(2024, 3, 15, 10, 0, 0);
    const struct {
        int32_t time;
        float last;
    } records[] = {{t0 + 120, 3.0f}, {t0 + 7, 1.0f},   {t0 + 60, 5.0f},
                   {t0, 2.0f},       {t0 + 185, 4.0f}, {t0 + 240, 0.5f}};
    for (const auto& r : records) {
        AppendSummary(log, r.time, 0, r.last, r.last, r.last, r.last);
    }
    return LogTable::FromBytes(LogKind::Minute, log.data(), log.size());
}

std::vector<uint32_t> Shown(const LogRows& rows) {
    std::vector<uint32_t> records;
    for (int nRow = 0; nRow < rows.RowCount(); ++nRow) {
        records.push_back(rows.RecordOfRow(nRow));
    }
    return records;
}

bool Sort(LogRows& rows, int nColumn, bool bAscending, bool bWhole = false) {
    LogRows::SortJob job;
    if (!rows.BeginSort(job, nColumn, bAscending, bWhole)) {
        return false;
    }
    rows.RunSort(job, nullptr);
    rows.FinishSort(job);
    return job.result == RecordSort::Result::Sorted || job.result == RecordSort::Result::Unchanged;
}

std::string Text(LogRows& rows, int nRow, int nColumn) {
    return std::string(rows.CellText(nRow, nColumn));
}

}  // namespace

TEST(LogRowsTest, AListedLogShowsItsRecordsInFileOrderWithoutAnOrderArray) {
    LogRows rows;
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_EQ(rows.RecordOfRow(0), UINT32_MAX);
    rows.SetTable(MinuteTable());
    ASSERT_EQ(rows.RowCount(), 6);
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows.RowOfRecord(4), 4);
    EXPECT_EQ(rows.RowOfRecord(6), -1);
    EXPECT_EQ(rows.RecordOfRow(-1), UINT32_MAX);
    EXPECT_EQ(rows.RecordOfRow(6), UINT32_MAX);
    EXPECT_TRUE(rows.Shown().IsFileOrder());
}

// The texts are the listing's, for the record the row shows now: a sort must not leave the
// texts of the rows prepared before it.
TEST(LogRowsTest, TextsFollowTheRecordsThroughASort) {
    LogRows rows;
    const auto pTable = MinuteTable();
    rows.SetTable(pTable);
    rows.PrepareRows(0, 5);
    const std::string firstBefore = Text(rows, 0, 0);
    ASSERT_TRUE(Sort(rows, 0, true));
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{3, 1, 2, 0, 4, 5}));
    EXPECT_EQ(rows.SortColumn(), 0);
    EXPECT_TRUE(rows.IsAscending());
    for (bool bPrepared : {false, true}) {
        if (bPrepared) {
            rows.PrepareRows(1, 4);
        }
        for (int nRow = 0; nRow < rows.RowCount(); ++nRow) {
            LogRowTexts expected;
            pTable->FormatRow(rows.RecordOfRow(nRow), expected);
            for (int nColumn = 0; nColumn < kLogColumnCount; ++nColumn) {
                EXPECT_EQ(Text(rows, nRow, nColumn), expected.szTexts[nColumn])
                    << "row " << nRow << " column " << nColumn << " prepared " << bPrepared;
            }
        }
    }
    EXPECT_EQ(Text(rows, 3, 0), firstBefore);
    EXPECT_EQ(Text(rows, 6, 0), "");
    EXPECT_EQ(Text(rows, 0, kLogColumnCount), "");
    ASSERT_TRUE(Sort(rows, 3, false));  // Last Value, descending
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{2, 4, 0, 3, 1, 5}));
}

// While marked only, sorts order what shows; showing all again orders every record by the
// last of them, as a click on the whole list would.
TEST(LogRowsTest, MarkedOnlyAndBackKeepTheLastSort) {
    LogRows rows;
    const auto pTable = MinuteTable();
    rows.SetTable(pTable);
    std::vector<uint32_t> marked;
    for (uint32_t i = 0; i < pTable->Count(); ++i) {
        if (pTable->Mark(i)) {
            marked.push_back(i);
        }
    }
    ASSERT_EQ(marked, (std::vector<uint32_t>{1, 4}));
    ASSERT_TRUE(rows.ShowMarkedOnly());
    EXPECT_FALSE(rows.ShowMarkedOnly());
    EXPECT_TRUE(rows.IsMarkedOnly());
    EXPECT_EQ(Shown(rows), marked);
    EXPECT_EQ(rows.RowOfRecord(4), 1);
    EXPECT_EQ(rows.RowOfRecord(0), -1);
    EXPECT_EQ(rows.RecordCount(), 6u);

    // Back without a sort: the order from before.
    ASSERT_TRUE(rows.ShowAll());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(rows.ShowAll());

    ASSERT_TRUE(rows.ShowMarkedOnly());
    ASSERT_TRUE(Sort(rows, 0, false));
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{4, 1}));
    ASSERT_TRUE(rows.SortedSinceFilter());
    ASSERT_TRUE(Sort(rows, rows.SortColumn(), rows.IsAscending(), true));
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{4, 1}));  // the whole order is aside
    ASSERT_TRUE(rows.ShowAll());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{5, 4, 0, 2, 1, 3}));
}

TEST(LogRowsTest, TheSelectionFollowsItsRecords) {
    LogRows rows;
    rows.SetTable(MinuteTable());
    // Rows 1..2 and 4 selected, row 4 current: records 1, 2 and 4.
    const LogRows::Selection selection = rows.SelectionOf({{1, 2}, {4, 4}}, 4);
    EXPECT_FALSE(selection.bAll);
    EXPECT_EQ(selection.nCurrent, 4u);
    ASSERT_TRUE(Sort(rows, 0, true));  // shows 3, 1, 2, 0, 4, 5
    const auto [runs, nCurrent] = rows.RowsOf(selection);
    EXPECT_EQ(runs, (LogRows::RowRuns{{1, 2}, {4, 4}}));
    EXPECT_EQ(nCurrent, 4);

    // Every row selected stays every row, whatever rows there are after.
    const LogRows::Selection all = rows.SelectionOf({{0, 5}}, 0);
    EXPECT_TRUE(all.bAll);
    EXPECT_TRUE(all.records.empty());
    ASSERT_TRUE(rows.ShowMarkedOnly());
    const auto [allRuns, nAllCurrent] = rows.RowsOf(all);
    EXPECT_EQ(allRuns, (LogRows::RowRuns{{0, 1}}));
    EXPECT_EQ(nAllCurrent, -1);  // record 3 does not show

    // A record that is not shown is dropped from the runs, not put in a wrong row.
    const auto [markedRuns, nMarkedCurrent] = rows.RowsOf(selection);
    EXPECT_EQ(markedRuns, (LogRows::RowRuns{{0, 1}}));
    EXPECT_EQ(nMarkedCurrent, 1);
}

TEST(LogRowsTest, ACancelledSortLeavesOrderAndStateAlone) {
    LogRows rows;
    rows.SetTable(MinuteTable());
    ASSERT_TRUE(Sort(rows, 3, true));
    const std::vector<uint32_t> before = Shown(rows);
    LogRows::SortJob job;
    ASSERT_TRUE(rows.BeginSort(job, 0, false));
    WorkProgress progress;
    progress.Cancel();
    rows.RunSort(job, &progress);
    EXPECT_EQ(job.result, RecordSort::Result::Cancelled);
    rows.FinishSort(job);
    EXPECT_EQ(Shown(rows), before);
    EXPECT_EQ(rows.SortColumn(), 3);
    EXPECT_TRUE(rows.IsAscending());
}

// A new table's rows are in file order and say so (no sort column); the sort the former rows
// were in is kept to be made again, through tables that came and went unsorted meanwhile.
TEST(LogRowsTest, ANewTableShowsInFileOrderUnsortedAndKeepsTheSortToMakeAgain) {
    LogRows rows;
    EXPECT_EQ(rows.KeptSortColumn(), -1);
    rows.SetTable(MinuteTable());
    ASSERT_TRUE(Sort(rows, 0, false));
    EXPECT_EQ(rows.KeptSortColumn(), 0);
    ASSERT_TRUE(rows.ShowMarkedOnly());
    rows.SetTable(MinuteTable());
    EXPECT_FALSE(rows.IsMarkedOnly());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(rows.SortColumn(), -1);
    EXPECT_TRUE(rows.IsAscending());
    EXPECT_EQ(rows.KeptSortColumn(), 0);
    EXPECT_FALSE(rows.IsKeptAscending());
    rows.SetTable(nullptr);
    EXPECT_EQ(rows.RowCount(), 0);
    EXPECT_FALSE(rows.ShowMarkedOnly());
    LogRows::SortJob job;
    EXPECT_FALSE(rows.BeginSort(job, 0, true));
    rows.SetTable(MinuteTable());
    EXPECT_EQ(rows.KeptSortColumn(), 0);
    ASSERT_TRUE(Sort(rows, rows.KeptSortColumn(), rows.IsKeptAscending()));
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{5, 4, 0, 2, 1, 3}));
    EXPECT_EQ(rows.SortColumn(), 0);
    EXPECT_FALSE(rows.IsAscending());

    // A sort of the whole order while marked only is no choice of the user's.
    ASSERT_TRUE(rows.ShowMarkedOnly());
    ASSERT_TRUE(Sort(rows, 3, true));
    ASSERT_TRUE(Sort(rows, 1, false, true));
    EXPECT_EQ(rows.KeptSortColumn(), 3);
    EXPECT_TRUE(rows.IsKeptAscending());
    rows.SetTable(MinuteTable());
    rows.ForgetKeptSort();  // as after the sort of these rows was cancelled
    rows.SetTable(MinuteTable());
    EXPECT_EQ(rows.KeptSortColumn(), -1);
}

// A record found again by its time, wherever its row went.
TEST(LogRowsTest, RowOfTimeFindsTheFirstRecordOfThatTimeInTheShownOrder) {
    LogRows rows;
    EXPECT_EQ(rows.RowOfTime(0), -1);
    const auto pTable = MinuteTable();
    rows.SetTable(pTable);
    const int32_t t0 = LogTimeOf(2024, 3, 15, 10, 0, 0);
    EXPECT_EQ(rows.RowOfTime(t0 + 60), 2);
    EXPECT_EQ(rows.RowOfTime(t0 + 61), -1);
    ASSERT_TRUE(Sort(rows, 0, true));
    EXPECT_EQ(rows.RowOfTime(t0 + 60), 2);
    EXPECT_EQ(rows.RowOfTime(t0 + 240), 5);
    EXPECT_EQ(rows.RowOfTime(t0), 0);
    ASSERT_TRUE(Sort(rows, 0, false));
    EXPECT_EQ(rows.RowOfTime(t0), 5);
}

// The searches walk the shown order whether it is spelt out or the file order.
TEST(LogRowsTest, SearchesWalkTheShownOrder) {
    LogRows rows;
    const auto pTable = MinuteTable();
    rows.SetTable(pTable);
    ASSERT_TRUE(rows.Shown().IsFileOrder());
    const std::vector<uint32_t> spelt = {0, 1, 2, 3, 4, 5};
    for (const RowOrder& order : {rows.Shown(), RowOrder(spelt)}) {
        EXPECT_EQ(FindMarkedRow(*pTable, order, -1, true).nRow, 1);
        EXPECT_EQ(FindMarkedRow(*pTable, order, 1, true).nRow, 4);
        const FoundRow back = FindMarkedRow(*pTable, order, 1, false);
        EXPECT_EQ(back.nRow, 4);
        EXPECT_TRUE(back.bWrapped);
        EXPECT_EQ(FindRowWithText(*pTable, order, -1, true, "5.00", 3).nRow, 2);
    }
    ASSERT_TRUE(Sort(rows, 3, true));
    EXPECT_FALSE(rows.Shown().IsFileOrder());
    EXPECT_EQ(FindRowWithText(*pTable, rows.Shown(), -1, true, "5.00", 3).nRow, 5);
    EXPECT_EQ(FindMarkedRow(*pTable, rows.Shown(), -1, true).nRow, 1);  // record 1, after 0.5
}

namespace {

// Six minute records: record 1 shares record 3's minute, off it and out of order (dropped by
// a repair); record 3 is out of order; record 4 is off its minute. Records 1, 2 and 4 carry
// a status flag: an alarm level, Q and P.
std::shared_ptr<const LogTable> ProblemTable() {
    Bytes log;
    const int32_t t0 = LogTimeOf(2024, 3, 15, 10, 0, 0);
    const struct {
        int32_t time;
        uint16_t status;
        float last;
    } records[] = {{t0 + 120, 0x0000, 3.0f}, {t0 + 7, 0x0003, 1.0f},   {t0 + 60, 0x0200, 5.0f},
                   {t0, 0x0000, 2.0f},       {t0 + 185, 0x0400, 4.0f}, {t0 + 240, 0x0000, 0.5f}};
    for (const auto& r : records) {
        AppendSummary(log, r.time, r.status, r.last, r.last, r.last, r.last);
    }
    return LogTable::FromBytes(LogKind::Minute, log.data(), log.size());
}

std::shared_ptr<const LogProblems> ProblemsOf(const std::shared_ptr<const LogTable>& pTable) {
    return CheckLogProblems(pTable).pProblems;
}

LogRows::ProblemWords TestWords() {
    return {"repeat", "off", "order", " / "};
}

}  // namespace

// A problem record shades as a problem whatever its status; a flag shades the others; before
// a check, and after a check of another table, only the flags show.
TEST(LogRowsTest, ShadesAndTipsFollowTheChecksResult) {
    const auto pTable = ProblemTable();
    struct Case {
        const char* name;
        bool bCheck;
        RowShade shades[6];
        const char* tips[6];
    };
    constexpr RowShade N = RowShade::None, P = RowShade::Problem, F = RowShade::Flagged;
    const Case cases[] = {
        {"no check", false, {N, F, F, N, F, N}, {"", "", "", "", "", ""}},
        {"checked", true, {N, P, F, P, P, N}, {"", "repeat / off / order", "", "order", "off", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogRows rows;
        rows.SetProblemWords(TestWords());
        rows.SetTable(pTable);
        if (c.bCheck) {
            ASSERT_TRUE(rows.SetProblems(ProblemsOf(pTable)));
        }
        rows.PrepareRows(0, 5);
        for (int nRow = 0; nRow < 6; ++nRow) {
            EXPECT_EQ(rows.ShadeOf(nRow), c.shades[nRow]) << nRow;
            EXPECT_EQ(std::string(rows.RowTip(nRow)), c.tips[nRow]) << nRow;
        }
        EXPECT_EQ(rows.ShadeOf(6), RowShade::None);
        EXPECT_EQ(std::string(rows.RowTip(-1)), "");
    }
    // Sorted, the shade goes with the record, not the row.
    LogRows rows;
    rows.SetTable(pTable);
    ASSERT_TRUE(rows.SetProblems(ProblemsOf(pTable)));
    ASSERT_TRUE(Sort(rows, 0, true));
    ASSERT_EQ(Shown(rows), (std::vector<uint32_t>{3, 1, 2, 0, 4, 5}));
    EXPECT_EQ(rows.ShadeOf(0), RowShade::Problem);
    EXPECT_EQ(rows.ShadeOf(3), RowShade::None);
}

TEST(LogRowsTest, AResultOfAnotherTableIsIgnoredAndANewTableDropsIt) {
    const auto pTable = ProblemTable();
    const auto pOther = ProblemTable();
    LogRows rows;
    EXPECT_FALSE(rows.SetProblems(ProblemsOf(pTable)));  // no table yet
    rows.SetTable(pTable);
    EXPECT_FALSE(rows.SetProblems(ProblemsOf(pOther)));
    EXPECT_FALSE(rows.SetProblems(nullptr));
    EXPECT_EQ(rows.Problems(), nullptr);
    EXPECT_EQ(rows.ShadeOf(3), RowShade::None);
    EXPECT_TRUE(rows.SetProblems(ProblemsOf(pTable)));
    EXPECT_EQ(rows.ShadeOf(3), RowShade::Problem);
    ASSERT_TRUE(rows.ShowProblemsOnly());
    rows.SetTable(pOther);
    EXPECT_EQ(rows.Problems(), nullptr);
    EXPECT_FALSE(rows.IsProblemsOnly());
    EXPECT_EQ(rows.RowCount(), 6);
    EXPECT_EQ(rows.ShadeOf(3), RowShade::None);
}

// Problems only shows the problem records in the order shown, from file order and from a
// sort alike; a sort while it shows sorts them, and all come back in that sort's order, as
// marked only does. One filter at a time.
TEST(LogRowsTest, ProblemsOnlyFiltersLikeMarkedOnly) {
    const auto pTable = ProblemTable();
    LogRows rows;
    rows.SetTable(pTable);
    EXPECT_FALSE(rows.ShowProblemsOnly());  // no check yet
    ASSERT_TRUE(rows.SetProblems(ProblemsOf(pTable)));

    ASSERT_TRUE(rows.ShowProblemsOnly());
    EXPECT_TRUE(rows.IsProblemsOnly());
    EXPECT_FALSE(rows.IsMarkedOnly());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{1, 3, 4}));
    EXPECT_FALSE(rows.ShowProblemsOnly());
    EXPECT_FALSE(rows.ShowMarkedOnly());
    EXPECT_EQ(rows.RecordCount(), 6u);

    ASSERT_TRUE(Sort(rows, 3, false));  // by last value, descending
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{4, 3, 1}));
    ASSERT_TRUE(rows.SortedSinceFilter());
    ASSERT_TRUE(Sort(rows, 3, false, true));
    ASSERT_TRUE(rows.ShowAll());
    EXPECT_FALSE(rows.IsProblemsOnly());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{2, 4, 0, 3, 1, 5}));

    // From a sorted order: the problem records in it.
    ASSERT_TRUE(rows.ShowProblemsOnly());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{4, 3, 1}));
    ASSERT_TRUE(rows.ShowAll());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{2, 4, 0, 3, 1, 5}));

    // Marked only keeps its own records and is ended the same way.
    ASSERT_TRUE(rows.ShowMarkedOnly());
    EXPECT_FALSE(rows.ShowProblemsOnly());
    EXPECT_EQ(Shown(rows), (std::vector<uint32_t>{4, 1}));
    ASSERT_TRUE(rows.ShowAll());

    // A log without problems shows none.
    Bytes log;
    AppendSummary(log, LogTimeOf(2024, 3, 15, 10, 0, 0));
    const auto pClean = LogTable::FromBytes(LogKind::Minute, log.data(), log.size());
    rows.SetTable(pClean);
    ASSERT_TRUE(rows.SetProblems(ProblemsOf(pClean)));
    ASSERT_TRUE(rows.ShowProblemsOnly());
    EXPECT_EQ(rows.RowCount(), 0);
}
