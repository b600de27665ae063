/*
 * Drives the sortable report list and checks its columns, row texts, sort order and header mark
 * against each other. One group fills m_list through SetColumns and AddRow, the other gives m_view
 * a LogTable through SetRecords and reads the order back with RecordOfRow. Clicks are mouse events
 * on the Qt header, so they pass through the list's own click handling before any state is read.
 * Columns must be set before rows, because a list without columns refuses AddRow, and the click
 * fixtures wait for an exposed window before the first click.
 */
#include "listview/SortListCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "datalog/LogTable.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/qt/ListView.h"
#include "tests/datalog/LogFixture.h"

// Passes column clicks of the list with id kListId on to the parent. The list is expected to use
// its clicks up itself, which ClicksFollowTheDirectionRule checks by finding the parent's counter
// still at 0.
BEGIN_MESSAGE_MAP(CParentWindow, CWnd)
ON_NOTIFY(LVN_COLUMNCLICK, kListId, OnListColumnClick)
END_MESSAGE_MAP()

namespace {

// headings and widths are parallel: the test reads both at the same index, so they must be equally
// long. Their length is also the column count expected.
struct ColumnSpecCase {
    const char* spec;
    BOOL bResult;
    std::vector<std::string> headings;
    std::vector<int> widths;  // -2: the list's own choice
};

// GoogleTest finds this by argument-dependent lookup and prints the spec in a failure instead of
// the struct's bytes.
void PrintTo(const ColumnSpecCase& c, std::ostream* os) {
    *os << '"' << c.spec << '"';
}

// Negative, so it cannot be mistaken for a width a column really has; for it the test asks only
// that the width is above 0.
constexpr int kChosen = -2;

class SetColumnsTest : public ListTest, public testing::WithParamInterface<ColumnSpecCase> {};

TEST_P(SetColumnsTest, ParsesSpec) {
    const ColumnSpecCase& c = GetParam();
    EXPECT_EQ(m_list.SetColumns(c.spec), c.bResult);
    EXPECT_EQ(m_list.GetColumnCount(), static_cast<int>(c.headings.size()));
    CHeaderCtrl* pHeader = m_list.GetHeaderCtrl();
    // The header keeps its own item count, and the loop below indexes by it, so a mismatch ends
    // the test here.
    ASSERT_EQ(pHeader->GetItemCount(), static_cast<int>(c.headings.size()));
    for (size_t i = 0; i < c.headings.size(); ++i) {
        char text[64];
        HDITEM item{};
        // The mask selects what GetItem fills in; the text goes into the caller's buffer, which
        // pszText and cchTextMax must describe beforehand.
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_WIDTH;
        item.pszText = text;
        item.cchTextMax = sizeof text;
        ASSERT_TRUE(pHeader->GetItem(static_cast<int>(i), &item));
        EXPECT_EQ(text, c.headings[i]);
        // Fresh columns are left-aligned and not owner-drawn; the owner-draw flag comes only with
        // a sort, see ColumnStaysOwnerDrawnOnceMarked.
        EXPECT_EQ(item.fmt & HDF_JUSTIFYMASK, HDF_LEFT);
        EXPECT_EQ(item.fmt & HDF_OWNERDRAW, 0);
        if (c.widths[i] == kChosen) {
            EXPECT_GT(item.cxy, 0);
        } else {
            EXPECT_EQ(item.cxy, c.widths[i]);
        }
    }
}

// A heading runs up to the comma, so "A;B,10" is one column named "A;B". A tail without a comma is
// dropped without an error: "A,10;B" gives only A and still TRUE. A width that is no number reads
// as 0, a space before it is skipped ("A, 25" is 25), and -1 leaves the width to the list.
INSTANTIATE_TEST_SUITE_P(
    Specs, SetColumnsTest,
    testing::Values(
        ColumnSpecCase{
            kLogColumns,
            TRUE,
            {"TimeT", "Date time", "AL Q P E", "Last Value", "Max Value", "Min Value", "Avg Value"},
            {70, 130, 60, 90, 90, 90, 90}},
        ColumnSpecCase{"", TRUE, {}, {}}, ColumnSpecCase{"A,10;B", TRUE, {"A"}, {10}},
        ColumnSpecCase{"A;B,10", TRUE, {"A;B"}, {10}}, ColumnSpecCase{"A,10;", TRUE, {"A"}, {10}},
        ColumnSpecCase{",50", TRUE, {""}, {50}}, ColumnSpecCase{"A,x", TRUE, {"A"}, {0}},
        ColumnSpecCase{"A, 25", TRUE, {"A"}, {25}}, ColumnSpecCase{"A,-1", TRUE, {"A"}, {kChosen}},
        ColumnSpecCase{"日誌,40;時間,50", TRUE, {"日誌", "時間"}, {40, 50}}));

TEST_F(ListTest, AddRowCopiesEveryTextAndAppends) {
    ASSERT_TRUE(m_list.SetColumns(kLogColumns));
    std::string first = "100";
    // AddRow returns the index of the new row, so the second call gives 1. Its eighth text has no
    // column among the seven and is ignored.
    EXPECT_EQ(m_list.AddRow(first.c_str(), "b", "c", "d", "e", "f", "g"), 0);
    EXPECT_EQ(m_list.AddRow("200", "b2", "c2", "d2", "e2", "f2", "g2", "not a column"), 1);
    first[0] = 'X';  // the copy must not follow the caller's text
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(CopiedColumn(0), (std::vector<std::string>{"100", "200"}));
    EXPECT_EQ(CopiedColumn(6), (std::vector<std::string>{"g", "g2"}));
    EXPECT_EQ(Column(6), CopiedColumn(6));
    // The item data of a row is the address of its RowTexts, which is why the tests on releasing
    // look at it too.
    const auto* pRow = reinterpret_cast<const RowTexts*>(m_list.GetItemData(1));
    EXPECT_EQ(pRow->dwExtra, 0u);
}

TEST_F(ListTest, RowWithFewerTextsThanColumnsGetsEmptyTexts) {
    ASSERT_TRUE(m_list.SetColumns("A,10;B,10;C,10"));
    // One text for three columns: the third must still hold an empty text, so that reading or
    // sorting it finds something.
    EXPECT_EQ(m_list.AddRow("a"), 0);
    EXPECT_EQ(CopiedColumn(2), std::vector<std::string>{""});
}

TEST(SortListCtrlWithoutWindow, RefusedColumnAndRowsKeepNothing) {
    CSortListCtrl list;
    EXPECT_FALSE(list.SetColumns("A,10;B,20"));
    // The refused column is counted, and the columns after it are not parsed.
    EXPECT_EQ(list.GetColumnCount(), 1);
    // One column is counted by now, so this is not the refusal of AddRowWithoutColumnsIsRefused:
    // the row fails because there is no window to take it.
    EXPECT_EQ(list.AddRow("a"), -1);
    EXPECT_EQ(list.GetItemCount(), 0);
}

TEST_F(ListTest, AddRowWithoutColumnsIsRefused) {
    EXPECT_EQ(m_list.AddRow("a", "b"), -1);
    EXPECT_EQ(m_list.GetItemCount(), 0);
}

TEST_F(ListTest, DeleteAllRowsReleasesAndRemoves) {
    // Emptying a list that has neither columns nor rows counts as success.
    EXPECT_TRUE(m_list.DeleteAllRows());
    ASSERT_TRUE(m_list.SetColumns("A,10;B,10"));
    for (int i = 0; i < 50; ++i) {
        m_list.AddRow(std::to_string(i).c_str(), "b");
    }
    EXPECT_TRUE(m_list.DeleteAllRows());
    EXPECT_EQ(m_list.GetItemCount(), 0);
    // Index 0 shows that numbering starts afresh and that the columns outlived the rows.
    EXPECT_EQ(m_list.AddRow("again", "b"), 0);
}

TEST_F(ListTest, DestroyReleasesTextsWhileRowsStay) {
    ASSERT_TRUE(m_list.SetColumns("A,10;B,10"));
    m_list.AddRow("1", "x");
    m_list.AddRow("2", "y");
    // The message is sent without destroying the window, so the rows can still be looked at. Their
    // item data must be 0 afterwards, or the real destruction would release the same texts again.
    m_list.SendMessage(WM_DESTROY);
    ASSERT_EQ(m_list.GetItemCount(), 2);
    EXPECT_EQ(m_list.GetItemData(0), 0u);
    EXPECT_EQ(m_list.GetItemData(1), 0u);
}

TEST_F(ListTest, WindowDeletedByItsParentReleasesTexts) {
    ASSERT_TRUE(m_list.SetColumns("A,10"));
    m_list.AddRow("1");
    m_pParentWidget.reset();  // Qt deletes the list window with its parent
    // Both the list and its header must notice that Qt deleted their windows; a handle left behind
    // would point at a dead widget during teardown.
    EXPECT_EQ(m_list.m_hWnd, nullptr);
    EXPECT_EQ(m_list.GetSortHeader().m_hWnd, nullptr);
    // The sanitizer run shows the texts were released exactly once.
}

// Three shown rows whose order as text differs from their order by value. As text the first column
// would run 10, 100, 9 and "01/01/2000" would come before "31/12/1999"; by number and by date it
// is the other way.
class ClickTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        ASSERT_TRUE(m_list.SetColumns("N,60;D,90;T,60"));
        m_list.AddRow("10", "01/01/2000", "b");
        m_list.AddRow("9", "31/12/1999", "c");
        m_list.AddRow("100", "15/06/2000", "a");
        m_pParentWidget->show();
        // The header needs its final layout before Click can work out positions from it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pParentWidget.get()));
    }
    void Click(int nColumn) {
        QHeaderView* pHeader = static_cast<uiqt::ListView*>(m_list.GetWidget())->Header();
        // Aims at the middle of the section, away from the edges where a press would start a
        // resize. With widths 60 and 90, column 1 starts at 60 and is hit at 60 + 45 = 105.
        const int x = pHeader->sectionViewportPosition(nColumn) + pHeader->sectionSize(nColumn) / 2;
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }
    // The sort state is held twice, in the list and in its header, and the two must agree after
    // every click.
    void ExpectState(int nColumn, BOOL bAscending) {
        EXPECT_EQ(m_list.GetSortColumn(), nColumn);
        EXPECT_EQ(m_list.IsAscending(), bAscending);
        EXPECT_EQ(m_list.GetSortHeader().GetSortColumn(), nColumn);
        EXPECT_EQ(m_list.GetSortHeader().IsAscending(), bAscending);
    }
};

// A click on another column ascends, a click on the marked column turns the direction. Returning
// to column 0 therefore ascends again, although it was descending when it was left.
TEST_F(ClickTest, ClicksFollowTheDirectionRule) {
    Click(0);
    ExpectState(0, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"9", "10", "100"}));
    Click(0);
    ExpectState(0, FALSE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"100", "10", "9"}));
    Click(1);
    ExpectState(1, TRUE);
    EXPECT_EQ(Column(1), (std::vector<std::string>{"31/12/1999", "01/01/2000", "15/06/2000"}));
    Click(0);
    ExpectState(0, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"9", "10", "100"}));
    // Sorting by column 0 must carry the other texts of each row along.
    EXPECT_EQ(CopiedColumn(2), Column(2));
    EXPECT_EQ(m_parent.m_nColumnClicksSeen, 0);
}

TEST_F(ClickTest, ColumnStaysOwnerDrawnOnceMarked) {
    HDITEM item{};
    item.mask = HDI_FORMAT;
    m_list.GetSortHeader().GetItem(0, &item);
    EXPECT_EQ(item.fmt & HDF_OWNERDRAW, 0);
    // Sorting sets the flag on column 0, and moving the mark to column 2 does not take it back.
    // Column 1 was never sorted and stays without it.
    Click(0);
    Click(2);
    for (int nColumn : {0, 2}) {
        m_list.GetSortHeader().GetItem(nColumn, &item);
        EXPECT_NE(item.fmt & HDF_OWNERDRAW, 0) << nColumn;
    }
    m_list.GetSortHeader().GetItem(1, &item);
    EXPECT_EQ(item.fmt & HDF_OWNERDRAW, 0);
}

// Added rows are not sorted in: 5, 50, 7 stay as given although the state says column 0
// descending. The next click turns that kept state, so it ascends.
TEST_F(ClickTest, RefillKeepsSortStateAndAddedOrder) {
    Click(0);
    Click(0);
    EXPECT_TRUE(m_list.DeleteAllRows());
    m_list.AddRow("5", "x", "y");
    m_list.AddRow("50", "x", "y");
    m_list.AddRow("7", "x", "y");
    ExpectState(0, FALSE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"5", "50", "7"}));
    Click(0);
    ExpectState(0, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"5", "7", "50"}));
}

// A log's "TimeT" and "Last Value" columns, as clicks on their headings order them: by
// value, negatives included, NaN after every number ascending and before them descending.
TEST_F(ListTest, ClicksOrderTimesAndValuesByValue) {
    ASSERT_TRUE(m_list.SetColumns("TimeT,70;Last Value,90"));
    // Texts are padded as a log prints them, and both columns mix signs and lengths, so comparing
    // characters would fail: as text "-1" comes before "-120", by value it comes after.
    const char* const rows[][2] = {
        {"60", "      0.00"},   {"-5", "      5.00"},   {"0", "     -0.30"},
        {"-120", "     -1.20"}, {"3600", "     -3.30"}, {"-60", "     -7.80"},
        {"120", "     10.10"},  {"-1", "    -12.50"},   {"7", "    -20.75"},
        {"8", "12345678.00"},   {"9", "       nan"},    {"10", "      -inf"},
        {"11", "       inf"},   {"12", "-12345678.00"},
    };
    for (const auto& row : rows) {
        m_list.AddRow(row[0], row[1]);
    }
    m_list.SortByColumn(0, TRUE);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"-120", "-60", "-5", "-1", "0", "7", "8", "9",
                                                   "10", "11", "12", "60", "120", "3600"}));
    m_list.SortByColumn(1, TRUE);
    const std::vector<std::string> ascending = {
        "      -inf", "-12345678.00", "    -20.75", "    -12.50", "     -7.80",
        "     -3.30", "     -1.20",   "     -0.30", "      0.00", "      5.00",
        "     10.10", "12345678.00",  "       inf", "       nan"};
    EXPECT_EQ(Column(1), ascending);
    m_list.SortByColumn(1, FALSE);
    // An exact reversal can be asked for because no two values are equal; NaN thus moves from the
    // last row to the first.
    EXPECT_EQ(Column(1), std::vector<std::string>(ascending.rbegin(), ascending.rend()));
    EXPECT_EQ(CopiedColumn(1), Column(1));
}

TEST_F(ClickTest, ClickOnEmptyListStillSetsTheMark) {
    m_list.DeleteAllRows();
    Click(2);
    ExpectState(2, TRUE);
}

}  // namespace

namespace {

// The log's list over a table: a new table's rows come in file order without a mark, until
// SortAsBefore puts them in the sort the user last chose; the mark tells which at each step.
class LogListTest : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        // With LVS_OWNERDATA the list stores no row texts and takes its rows from the records set.
        // The id differs from that of m_list because both are children of the same parent.
        ASSERT_TRUE(m_view.Create(LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 680, 280}, &m_parent,
                                  kListId + 1));
        ASSERT_TRUE(m_view.SetColumns(kLogColumns));
        m_pParentWidget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pParentWidget.get()));
    }
    void TearDown() override {
        // m_view has to go before the base class takes its parent down. The handle is null when
        // SetUp failed before Create, since TearDown runs even then.
        if (m_view.m_hWnd != nullptr) {
            m_view.DestroyWindow();
        }
        ListTest::TearDown();
    }
    // Samples whose values fall as their times rise: n - 1, ..., 0 in "Last Value".
    static std::shared_ptr<const LogTable> Samples(uint32_t n) {
        Bytes log;
        // The product is formed in size_t, so millions of records cannot overflow 32 bits.
        log.reserve(size_t{n} * kSampleRecordSize);
        for (uint32_t i = 0; i < n; ++i) {
            // For n = 4 the records hold 3, 2, 1, 0 at rising times, so sorting by time keeps the
            // file order and sorting by value reverses it.
            AppendSample(log, 1000000000 + static_cast<int32_t>(i), 0,
                         static_cast<float>(n - 1 - i));
        }
        return LogTable::FromBytes(LogKind::Sample, log.data(), log.size());
    }
    void Click(int nColumn) {
        QHeaderView* pHeader = static_cast<uiqt::ListView*>(m_view.GetWidget())->Header();
        const int x = pHeader->sectionViewportPosition(nColumn) + pHeader->sectionSize(nColumn) / 2;
        QTest::mouseClick(pHeader->viewport(), Qt::LeftButton, {}, QPoint(x, 5));
    }
    void ExpectMark(int nColumn, BOOL bAscending) {
        EXPECT_EQ(m_view.GetSortColumn(), nColumn);
        EXPECT_EQ(m_view.GetSortHeader().GetSortColumn(), nColumn);
        // Without a marked column the direction means nothing, so it is compared only for a column
        // of 0 or more.
        if (nColumn >= 0) {
            EXPECT_EQ(m_view.IsAscending(), bAscending);
            EXPECT_EQ(m_view.GetSortHeader().IsAscending(), bAscending);
        }
    }
    bool InFileOrder() const {
        for (int nRow = 0; nRow < m_view.GetItemCount(); ++nRow) {
            if (m_view.RecordOfRow(nRow) != static_cast<uint32_t>(nRow)) {
                return false;
            }
        }
        return true;
    }

    CSortListCtrl m_view;
};

// With nColumn -1 the direction is not compared against the list; it is only a filler.
struct KeptSortCase {
    const char* name;
    std::vector<int> clicks;  // on the first table's headings
    int nColumn;              // the sort of the second table after SortAsBefore; -1: none
    BOOL bAscending;
};

class KeptSortTest : public LogListTest, public testing::WithParamInterface<KeptSortCase> {};

TEST_P(KeptSortTest, NewTableIsUnmarkedInFileOrderThenSortedAsChosen) {
    const KeptSortCase& c = GetParam();
    // The two tables differ in size, so rows left from the first would show up in the second.
    ASSERT_TRUE(m_view.SetRecords(Samples(5)));
    for (int nColumn : c.clicks) {
        Click(nColumn);
    }
    ASSERT_TRUE(m_view.SetRecords(Samples(4)));
    ExpectMark(-1, TRUE);
    EXPECT_TRUE(InFileOrder());
    EXPECT_TRUE(m_view.SortAsBefore());
    ExpectMark(c.nColumn, c.bAscending);
    // The text is read only for the failure message below.
    char szText[32];
    m_view.GetItemText(0, 3, szText, sizeof szText);
    // Values fall as the records go: ascending by value is the file order turned round.
    const bool bReversed = c.nColumn == 3 ? c.bAscending != FALSE : c.nColumn == 0 && !c.bAscending;
    // Record 3 holds the smallest value and the latest time. It comes first when values ascend or
    // times descend; otherwise record 0 does.
    EXPECT_EQ(m_view.RecordOfRow(0), bReversed ? 3u : 0u) << szText;
    // The next click goes on from the mark shown: the other way on its column.
    const int nNext = c.nColumn >= 0 ? c.nColumn : 3;
    Click(nNext);
    // Only a column shown as ascending turns to descending. After {3, 3} the mark is descending,
    // so the click ascends; with no mark, column 3 is new and ascends too.
    ExpectMark(nNext, c.nColumn >= 0 && c.bAscending ? FALSE : TRUE);
}

// {3, 0, 0} shows that only the last column chosen is remembered, with its own direction.
const KeptSortCase kKeptSortCases[] = {
    {"NoSortChosen", {}, -1, TRUE},
    {"Ascending", {3}, 3, TRUE},
    {"Descending", {3, 3}, 3, FALSE},
    {"LastColumnClicked", {3, 0, 0}, 0, FALSE},
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Clicks, KeptSortTest, testing::ValuesIn(kKeptSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A re-sort the user cancels leaves the new rows in file order and says so: no mark, the
// next click ascends, and the next table is not sorted either.
TEST_F(LogListTest, CancelledSortAsBeforeLeavesFileOrderWithoutAMark) {
    ASSERT_TRUE(m_view.SetRecords(Samples(4)));
    Click(3);
    Click(3);
    ExpectMark(3, FALSE);
    // Large enough that the sort is still at its keys when the wait first looks at events.
    ASSERT_TRUE(m_view.SetRecords(Samples(3000000)));
    QTimer cancel;
    bool bCancelled = false;
    // A timer of interval 0 fires whenever events are processed, which here happens while
    // SortAsBefore waits. Checking for running work first keeps the cancel from being spent before
    // the sort has begun.
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        if (IsBackgroundWorkRunning()) {
            CancelBackgroundWork();
            bCancelled = true;
        }
    });
    cancel.start(0);
    EXPECT_FALSE(m_view.SortAsBefore());
    cancel.stop();
    // Proves that the sort was really interrupted and did not fail for another reason.
    ASSERT_TRUE(bCancelled);
    ExpectMark(-1, TRUE);
    EXPECT_EQ(m_view.RecordOfRow(0), 0u);
    // The last record still in the last row, with the first in row 0, stands for the file order
    // without walking three million rows.
    EXPECT_EQ(m_view.RecordOfRow(2999999), 2999999u);

    ASSERT_TRUE(m_view.SetRecords(Samples(4)));
    // Cancelling also forgot the remembered sort, so this succeeds with nothing to do, as in the
    // NoSortChosen case.
    EXPECT_TRUE(m_view.SortAsBefore());
    ExpectMark(-1, TRUE);
    EXPECT_TRUE(InFileOrder());
    Click(3);
    ExpectMark(3, TRUE);
}

// The rows given one by one keep the old rule: see RefillKeepsSortStateAndAddedOrder.
TEST_F(ListTest, SortAsBeforeLeavesARowByRowListAlone) {
    ASSERT_TRUE(m_list.SetColumns("N,60"));
    m_list.AddRow("2");
    m_list.AddRow("1");
    ASSERT_TRUE(m_list.SortByColumn(0, TRUE));
    m_list.DeleteAllRows();
    m_list.AddRow("2");
    m_list.AddRow("1");
    // Succeeds without moving a row: 2, 1 stay as added, while the header keeps its mark on column
    // 0.
    EXPECT_TRUE(m_list.SortAsBefore());
    EXPECT_EQ(Column(0), (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(m_list.GetSortHeader().GetSortColumn(), 0);
}

}  // namespace
