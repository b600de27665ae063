/*
 * Checks that sorting records by keys made from their binary values gives the very order that
 * comparing the rows' printed texts gives. Seeded logs full of ties and extreme values take two
 * paths: written to a file and listed as texts, which CompareRows sorts, and loaded as a LogTable,
 * which SortRecordOrder sorts. A sequence of column clicks is then applied to both, each click
 * starting from the order the last one left, so a tie broken differently shows. Further tests put
 * such logs through real list windows and cover selection, cancelled sorts and columns out of
 * range.
 */
#include "listview/RecordOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "datalog/LogListing.h"
#include "listview/SortListCtrl.h"
#include "platform/ui/BackgroundWork.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/MergeSort.h"
#include "tests/datalog/LogFixture.h"

namespace {

// The sort state of a click, set directly: CompareRows reads it from the list.
class CRuleList : public CSortListCtrl {
public:
    void SetState(int nColumn, bool bAscending) {
        m_nSortColumn = nColumn;
        m_nColumns = kLogColumnCount;
        m_bAscending = bAscending ? TRUE : FALSE;
    }
};

// Sets the C library's locale for a scope and puts the former one back at its end, also when a
// failed assertion leaves the test early, so that later tests do not run under it.
class LocaleGuard {
public:
    // A null name only asks for the current locale. The answer is copied because the next
    // setlocale call may overwrite the string it points to, and the initializer list runs before
    // the body makes that call.
    explicit LocaleGuard(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr)) {
        m_bOk = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
    bool Ok() const { return m_bOk; }

private:
    std::string m_saved;
    bool m_bOk;
};

// Every record's texts as the listing of the log's file makes them, held as the list holds
// a row's copy.
class ListedTexts final : public LogRowSink {
public:
    ListedTexts(LogKind kind, const Bytes& log) {
        TempDir dir;
        const std::string path = dir.Path(std::string("log_") + LogKindLetter(kind) + ".dat");
        WriteBytes(path, log);
        m_status = ListLogRecords(path.c_str(), *this).status;
        // Pointers are taken only once every row is in: while m_texts grows its strings move, and
        // a short string can keep its characters inside the object, so an earlier data() would
        // dangle. The rows are good only as long as this object lives.
        m_pointers.resize(m_texts.size());
        m_rows.resize(m_texts.size());
        for (size_t i = 0; i < m_texts.size(); ++i) {
            for (int c = 0; c < kLogColumnCount; ++c) {
                m_pointers[i][c] = m_texts[i][c].data();
            }
            m_rows[i] = RowTexts{m_pointers[i].data(), 0};
        }
    }
    void Begin() override { m_texts.clear(); }
    void AddRow(const char* const* ppszTexts) override {
        auto& texts = m_texts.emplace_back();
        std::copy(ppszTexts, ppszTexts + kLogColumnCount, texts.begin());
    }

    bool Listed() const { return m_status == LogOpenStatus::Read; }
    size_t Count() const { return m_rows.size(); }
    const RowTexts& Row(uint32_t i) const { return m_rows[i]; }
    const std::string& Text(uint32_t i, int c) const { return m_texts[i][c]; }

private:
    LogOpenStatus m_status = LogOpenStatus::NoKind;
    std::vector<std::array<std::string, kLogColumnCount>> m_texts;
    std::vector<std::array<LPSTR, kLogColumnCount>> m_pointers;
    std::vector<RowTexts> m_rows;
};

// The order a click gives today: the list's stable merge sort of the shown positions by
// CompareRows over the rows' texts.
std::vector<uint32_t> OrderOfTheTexts(const ListedTexts& texts, const std::vector<uint32_t>& shown,
                                      int nColumn, bool bAscending) {
    CRuleList rule;
    rule.SetState(nColumn, bAscending);
    // Positions are sorted instead of record numbers, so the start is 0, 1, 2 and so on whatever
    // order shows. With records 3, 1, 2 shown and positions sorted to 2, 0, 1, the result is 2, 3,
    // 1.
    std::vector<int> positions(shown.size());
    std::iota(positions.begin(), positions.end(), 0);
    uisort::StableMergeSort(positions, [&](int a, int b) {
        return CSortListCtrl::CompareRows(reinterpret_cast<LPARAM>(&texts.Row(shown[a])),
                                          reinterpret_cast<LPARAM>(&texts.Row(shown[b])),
                                          reinterpret_cast<LPARAM>(&rule));
    });
    std::vector<uint32_t> order(shown.size());
    for (size_t p = 0; p < order.size(); ++p) {
        order[p] = shown[positions[p]];
    }
    return order;
}

// Gives values that no literal spells plainly: 1 is the smallest subnormal, 0x80000001 its
// negative, and patterns with all exponent bits and some fraction bit set are NaNs of differing
// sign and payload.
float FloatOfBits(uint32_t n) {
    return std::bit_cast<float>(n);
}

// Values whose texts tie, round half to even, differ only in a sign, or are no numbers.
const float kNastyValues[] = {0.0f,
                              -0.0f,
                              0.001f,
                              -0.001f,
                              0.004f,
                              -0.004f,
                              0.005f,
                              -0.005f,
                              0.006f,
                              1.001f,
                              1.004f,
                              1.005f,
                              1.0049999f,
                              1.00500001f,
                              0.995f,
                              0.125f,
                              -0.125f,
                              0.375f,
                              0.12f,
                              0.13f,
                              2.675f,
                              1.0f,
                              -1.0f,
                              123456.78f,
                              123456.79f,
                              16777216.0f,
                              16777218.0f,
                              1e20f,
                              -1e20f,
                              FLT_MAX,
                              -FLT_MAX,
                              FLT_MIN,
                              -FLT_MIN,
                              FloatOfBits(1),
                              FloatOfBits(0x80000001u),
                              INFINITY,
                              -INFINITY,
                              FloatOfBits(0x7FC00000u),
                              FloatOfBits(0xFFC00000u),
                              FloatOfBits(0x7F800001u),
                              FloatOfBits(0xFFFFFFFFu),
                              FloatOfBits(0x7FC01234u)};

// Times around the ends: the 2038 wrap of the signed time (INT32_MAX to INT32_MIN), the
// 2106 wrap of the calendar (28799 is 2106, 28800 is 1970), negatives, and times on and off
// a minute, an hour and a day.
const int32_t kNastyTimes[] = {INT32_MAX,
                               INT32_MAX - 1,
                               INT32_MIN,
                               INT32_MIN + 1,
                               INT32_MIN + 28800,
                               28799,
                               28800,
                               28801,
                               0,
                               -1,
                               1,
                               -28800,
                               -100000,
                               28800 + 60,
                               28800 + 3600,
                               28800 + 86400,
                               28800 + 86400 + 30,
                               LogTimeOf(2024, 2, 29, 12, 0, 0),
                               LogTimeOf(2024, 2, 29, 12, 0, 1),
                               LogTimeOf(2038, 1, 19, 3, 14, 7)};

const uint16_t kNastyStatuses[] = {0x0000, 0x0001, 0x00FF, 0x0100, 0x01FF, 0x0200,
                                   0x0400, 0x0600, 0x07FF, 0xF800, 0x0800, 0xFFFF};

// One draw in five is random bits, one lies beside a rounding edge, one is a multiple of an
// eighth, and the remaining two come from kNastyValues, so its few values recur often enough to
// tie.
float NastyValue(std::mt19937& rng) {
    switch (rng() % 5) {
        case 0:
            return FloatOfBits(static_cast<uint32_t>(rng()));
        case 1:  // the floats on either side of a half hundredth
            // The base runs from -10.00 to 10.00 in hundredths. For a draw of 1112 it is 1.12, the
            // edge is 1.125, and the neighbours print as 1.12 and 1.13.
            return std::nextafter(
                static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 100.0f + 0.005f,
                (rng() % 2) ? INFINITY : -INFINITY);
        case 2:  // eighths: odd ones lie exactly half way between two hundredths
            // Eighths are exact in binary, so 0.125 and 0.375 are true ties, settled by rounding
            // to even (0.12 and 0.38). The range ends at -1250 and 1250.
            return static_cast<float>(static_cast<int>(rng() % 20001) - 10000) / 8.0f;
        default:
            return kNastyValues[rng() % std::size(kNastyValues)];
    }
}

// A log whose every column has ties, texts that print alike and both wraps.
Bytes NastyLog(LogKind kind, uint32_t nSeed, int nRecords) {
    std::mt19937 rng(nSeed);
    Bytes log;
    int32_t nPrevious = 0;
    for (int i = 0; i < nRecords; ++i) {
        // Two times in four this table value stands; otherwise the switch replaces it by the
        // former record's time or by random bits.
        int32_t nTime = kNastyTimes[rng() % std::size(kNastyTimes)];
        switch (rng() % 4) {
            case 0:
                nTime = nPrevious;  // the sample mark
                break;
            case 1:
                nTime = static_cast<int32_t>(rng());
                break;
            default:
                break;
        }
        nPrevious = nTime;
        const uint16_t wStatus = rng() % 2 ? kNastyStatuses[rng() % std::size(kNastyStatuses)]
                                           : static_cast<uint16_t>(rng());
        if (kind == LogKind::Sample) {
            AppendSample(log, nTime, wStatus, NastyValue(rng));
        } else {
            AppendSummary(log, nTime, wStatus, NastyValue(rng), NastyValue(rng), NastyValue(rng),
                          NastyValue(rng));
        }
    }
    return log;
}

std::shared_ptr<const LogTable> TableOf(LogKind kind, const Bytes& log) {
    return LogTable::FromBytes(kind, log.data(), log.size());
}

struct Click {
    int nColumn;
    bool bAscending;
};

// Every column both ways, each click re-sorting the order of the one before, then clicks at
// random by the list's rule: a new column ascending, the same column turned around.
std::vector<Click> ClickSequence(uint32_t nSeed) {
    std::vector<Click> clicks;
    for (int c = 0; c < kLogColumnCount; ++c) {
        clicks.push_back({c, true});
        clicks.push_back({c, false});
    }
    std::mt19937 rng(nSeed);
    for (int k = 0; k < 24; ++k) {
        const int c = static_cast<int>(rng() % kLogColumnCount);
        // The first loop ends on the last column descending. Drawing that column first gives
        // ascending, drawing it again at once gives descending, and any other column starts
        // ascending.
        const bool bAscending = c != clicks.back().nColumn || !clicks.back().bAscending;
        clicks.push_back({c, bAscending});
    }
    return clicks;
}

std::string Describe(const ListedTexts& texts, const std::vector<uint32_t>& order, size_t p,
                     int nColumn) {
    std::string s;
    // Shows up to two places on either side of p, with p itself marked. The test before the
    // subtraction keeps the unsigned index from wrapping: p = 1 starts at 0, p = 10 runs from 8 to
    // 12.
    for (size_t q = p > 2 ? p - 2 : 0; q < std::min(order.size(), p + 3); ++q) {
        s += (q == p ? "> #" : "  #") + std::to_string(order[q]) + " \"" +
             texts.Text(order[q], nColumn) + "\"\n";
    }
    return s;
}

struct EquivalenceCase {
    const char* locale;
    LogKind kind;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it, instead of
// dumping the struct's bytes.
void PrintTo(const EquivalenceCase& c, std::ostream* os) {
    *os << c.locale << ' ' << LogKindLetter(c.kind);
}

class RecordOrderEquivalence : public testing::TestWithParam<EquivalenceCase> {};

// The order of the keys is the order of the texts, ties included, click after click.
TEST_P(RecordOrderEquivalence, EveryClickGivesTheTextsOrder) {
    const EquivalenceCase& c = GetParam();
    // Set before any text is made or compared and held to the end, because C library formatting
    // and collation follow the locale.
    LocaleGuard locale(c.locale);
    ASSERT_TRUE(locale.Ok()) << c.locale;
    for (uint32_t nSeed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(nSeed));
        // The kind enters the seed so that each kind has its own logs; the locale does not, so
        // both locales sort the same records.
        const Bytes log = NastyLog(c.kind, nSeed * 7919 + static_cast<uint32_t>(c.kind), 1500);
        const auto pTable = TableOf(c.kind, log);
        ASSERT_NE(pTable, nullptr);
        const ListedTexts texts(c.kind, log);
        ASSERT_TRUE(texts.Listed());
        // Record i of the table and row i of the texts must be the same record, since both orders
        // are lists of these numbers.
        ASSERT_EQ(texts.Count(), pTable->Count());
        std::vector<uint32_t> shown(pTable->Count());
        std::iota(shown.begin(), shown.end(), 0u);
        for (const Click& click : ClickSequence(nSeed)) {
            SCOPED_TRACE("column " + std::to_string(click.nColumn) +
                         (click.bAscending ? " ascending" : " descending"));
            const std::vector<uint32_t> expected =
                OrderOfTheTexts(texts, shown, click.nColumn, click.bAscending);
            std::vector<uint32_t> order = shown;
            ASSERT_TRUE(SortRecordOrder(*pTable, click.nColumn, click.bAscending, order));
            const auto mismatch = std::mismatch(order.begin(), order.end(), expected.begin());
            if (mismatch.first != order.end()) {
                const auto p = static_cast<size_t>(mismatch.first - order.begin());
                FAIL() << "position " << p << "\nkeys:\n"
                       << Describe(texts, order, p, click.nColumn) << "texts:\n"
                       << Describe(texts, expected, p, click.nColumn);
            }
            // The next click starts here, so its ties must keep this order: after a sort by time,
            // records of one status stay in time order when sorted by status. Starting each click
            // from file order would not catch ties settled by record number.
            shown = expected;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(LocalesAndKinds, RecordOrderEquivalence,
                         testing::Values(EquivalenceCase{"C.UTF-8", LogKind::Sample},
                                         EquivalenceCase{"C.UTF-8", LogKind::Minute},
                                         EquivalenceCase{"C.UTF-8", LogKind::Hour},
                                         EquivalenceCase{"C.UTF-8", LogKind::Day},
                                         EquivalenceCase{"en_US.UTF-8", LogKind::Sample},
                                         EquivalenceCase{"en_US.UTF-8", LogKind::Minute},
                                         EquivalenceCase{"en_US.UTF-8", LogKind::Hour},
                                         EquivalenceCase{"en_US.UTF-8", LogKind::Day}));

// Values that print alike tie; every other pair orders as its texts' values do. Pairs of
// values at and next to every hundredth's rounding edge, and of the nasty values.
TEST(ValueTextKeyTest, KeysOrderAsTheTextsDo) {
    std::vector<float> values(std::begin(kNastyValues), std::end(kNastyValues));
    std::mt19937 rng(5);
    for (int k = 0; k < 4000; ++k) {
        values.push_back(NastyValue(rng));
    }
    LogRowTexts row;
    std::vector<std::string> texts;
    for (float f : values) {
        Bytes record;
        AppendSample(record, 0, 0, f);
        FormatLogRow(LogKind::Sample, record.data(), false, row);
        // Column 3 is the last value, the only value a sample record has; the string copies it
        // before the next round reuses row.
        texts.emplace_back(row.szTexts[3]);
    }
    // Every seventh value is set against all of them: 578 times 4042, some 2.3 million pairs in
    // place of 16 million. Each value still takes part, on the b side.
    for (size_t a = 0; a < values.size(); a += 7) {
        for (size_t b = 0; b < values.size(); ++b) {
            const int nTexts =
                CSortListCtrl::CompareDecimalTexts(texts[a].c_str(), texts[b].c_str());
            const uint64_t ka = ValueTextKey(values[a]);
            const uint64_t kb = ValueTextKey(values[b]);
            // Subtracting unsigned keys would wrap, hence the two comparisons. For 1.001 and
            // 1.004, both printed 1.00, both sides must give 0; the text side has to return
            // exactly -1, 0 or 1, not just a sign.
            const int nKeys = ka < kb ? -1 : (ka > kb ? 1 : 0);
            ASSERT_EQ(nKeys, nTexts) << '"' << texts[a] << "\" vs \"" << texts[b] << '"';
        }
    }
}

// The window's list itself, sorting through its own keys, gives the rows the same order.
TEST_F(ListTest, TheListsClicksGiveTheRecordOrder) {
    LocaleGuard locale("en_US.UTF-8");
    ASSERT_TRUE(locale.Ok());
    ASSERT_TRUE(m_list.SetColumns(kLogColumns));
    const Bytes log = NastyLog(LogKind::Minute, 41, 400);
    const auto pTable = TableOf(LogKind::Minute, log);
    ASSERT_NE(pTable, nullptr);
    const ListedTexts texts(LogKind::Minute, log);
    ASSERT_EQ(texts.Count(), pTable->Count());
    // A row's item data goes with the row when the list is sorted, unlike its index, so it tells
    // which record a shown row is. The map is filled before the first click, while row i still
    // holds record i.
    std::map<DWORD_PTR, uint32_t> recordOfRow;
    for (uint32_t i = 0; i < pTable->Count(); ++i) {
        ASSERT_EQ(m_list.AddRowTexts(texts.Row(i).ppszTexts, kLogColumnCount), static_cast<int>(i));
        recordOfRow[m_list.GetItemData(static_cast<int>(i))] = i;
    }
    std::vector<uint32_t> order(pTable->Count());
    std::iota(order.begin(), order.end(), 0u);
    for (const Click& click : ClickSequence(41)) {
        SCOPED_TRACE("column " + std::to_string(click.nColumn));
        ASSERT_TRUE(m_list.SortByColumn(click.nColumn, click.bAscending ? TRUE : FALSE));
        // The order carries on from its own last state just as the list's rows do, so both go
        // through the same history of ties.
        ASSERT_TRUE(SortRecordOrder(*pTable, click.nColumn, click.bAscending, order));
        std::vector<uint32_t> shown;
        for (int p = 0; p < m_list.GetItemCount(); ++p) {
            shown.push_back(recordOfRow.at(m_list.GetItemData(p)));
        }
        ASSERT_EQ(shown, order);
    }
}

// The window's list as a view over the table: its rows, made from the records on demand,
// read as the text list's rows click after click, with the same mark and state.
TEST_F(ListTest, TheViewOverTheTableShowsTheTextListsRows) {
    LocaleGuard locale("en_US.UTF-8");
    ASSERT_TRUE(locale.Ok());
    CSortListCtrl view;
    // LVS_OWNERDATA makes a list that stores no rows but has their texts supplied when asked. Its
    // id differs from kListId, as both lists share one parent.
    ASSERT_TRUE(view.Create(LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 680, 280}, &m_parent, 1002));
    ASSERT_TRUE(view.SetColumns(kLogColumns));
    ASSERT_TRUE(m_list.SetColumns(kLogColumns));
    for (LogKind kind : {LogKind::Sample, LogKind::Day}) {
        SCOPED_TRACE(LogKindLetter(kind));
        const Bytes log = NastyLog(kind, 43, 300);
        const auto pTable = TableOf(kind, log);
        ASSERT_NE(pTable, nullptr);
        const ListedTexts texts(kind, log);
        // From the second kind on, both lists were left sorted by the last click. The text list is
        // emptied and refilled in record order, and the view must show its new records in that
        // order too.
        m_list.DeleteAllRows();
        for (uint32_t i = 0; i < texts.Count(); ++i) {
            m_list.AddRowTexts(texts.Row(i).ppszTexts, kLogColumnCount);
        }
        ASSERT_TRUE(view.SetRecords(pTable));
        ASSERT_EQ(view.GetItemCount(), static_cast<int>(pTable->Count()));
        const auto rowsOf = [](CSortListCtrl& list) {
            std::vector<std::string> rows;
            // Room for the longest value: the lowest float prints with a sign, 39 digits, a point
            // and two decimals, 43 characters and the ending zero.
            char text[64];
            for (int r = 0; r < list.GetItemCount(); ++r) {
                std::string row;
                for (int c = 0; c < kLogColumnCount; ++c) {
                    list.GetItemText(r, c, text, sizeof text);
                    row += std::string(text) + '|';
                }
                rows.push_back(row);
            }
            return rows;
        };
        ASSERT_EQ(rowsOf(view), rowsOf(m_list));
        for (const Click& click : ClickSequence(43)) {
            SCOPED_TRACE("column " + std::to_string(click.nColumn));
            ASSERT_TRUE(m_list.SortByColumn(click.nColumn, click.bAscending ? TRUE : FALSE));
            ASSERT_TRUE(view.SortByColumn(click.nColumn, click.bAscending ? TRUE : FALSE));
            ASSERT_EQ(rowsOf(view), rowsOf(m_list));
            EXPECT_EQ(view.GetSortColumn(), click.nColumn);
            EXPECT_EQ(view.IsAscending(), click.bAscending ? TRUE : FALSE);
            EXPECT_EQ(view.GetSortHeader().GetSortColumn(), click.nColumn);
        }
    }
    ASSERT_TRUE(view.SetRecords(nullptr));
    EXPECT_EQ(view.GetItemCount(), 0);
    // The fixture's TearDown destroys only m_list, so this second window is destroyed here, while
    // its parent is still attached.
    view.DestroyWindow();
}

// A sort moves the rows, not the user's place: the selected records and the current one stay
// selected and current wherever their rows went; all rows selected stay all selected.
TEST_F(ListTest, TheViewsSelectionFollowsItsRecords) {
    CSortListCtrl view;
    ASSERT_TRUE(view.Create(LVS_REPORT | LVS_OWNERDATA, RECT{0, 0, 680, 280}, &m_parent, 1002));
    view.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    ASSERT_TRUE(view.SetColumns(kLogColumns));
    const auto pTable = TableOf(LogKind::Minute, NastyLog(LogKind::Minute, 47, 200));
    ASSERT_TRUE(view.SetRecords(pTable));
    const auto selectedRecords = [&] {
        std::vector<uint32_t> records;
        for (int r = view.GetNextItem(-1, LVNI_SELECTED); r != -1;
             r = view.GetNextItem(r, LVNI_SELECTED)) {
            records.push_back(view.RecordOfRow(r));
        }
        std::sort(records.begin(), records.end());
        return records;
    };
    // Three, one and eleven rows make the 15 counted below. The current row, 41, lies outside the
    // runs, so a sort that took the current row from the selection would show.
    ASSERT_TRUE(SelectRowRuns(view, {{3, 5}, {40, 40}, {120, 130}}, 41));
    const std::vector<uint32_t> before = selectedRecords();
    ASSERT_EQ(before.size(), 15u);
    EXPECT_EQ(view.GetSelectedCount(), 15u);
    const uint32_t nCurrent = view.RecordOfRow(41);
    for (const Click& click : ClickSequence(47)) {
        ASSERT_TRUE(view.SortByColumn(click.nColumn, click.bAscending ? TRUE : FALSE));
        ASSERT_EQ(selectedRecords(), before);
        ASSERT_EQ(view.RecordOfRow(GetCurrentRow(view)), nCurrent);
    }
    // An index of -1 addresses every row at once. With all of them selected, the count alone tells
    // whether the sort kept the selection.
    view.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(view.SortByColumn(2, TRUE));
    EXPECT_EQ(view.GetSelectedCount(), pTable->Count());
    view.DestroyWindow();
}

// A cancelled sort leaves nothing made, and a sort of a column that orders nothing changes
// nothing.
TEST(RecordSortTest, CancelledOrEmptySortsLeaveTheOrder) {
    const auto pTable = TableOf(LogKind::Sample, NastyLog(LogKind::Sample, 9, 500));
    ASSERT_NE(pTable, nullptr);
    std::vector<uint32_t> order(pTable->Count());
    // Filled from the back, giving 499 down to 0, so that an order put back to file order by
    // mistake would show.
    std::iota(order.rbegin(), order.rend(), 0u);
    const std::vector<uint32_t> before = order;
    WorkProgress cancelled;
    cancelled.Cancel();
    RecordSort sort;
    EXPECT_EQ(sort.Run(*pTable, 1, true, order, &cancelled), RecordSort::Result::Cancelled);
    sort.Apply(order);
    EXPECT_EQ(order, before);
    // A sample record holds one value, shown in column 3, so column 5 gives nothing to order by.
    EXPECT_EQ(sort.Run(*pTable, 5, true, order), RecordSort::Result::Unchanged);  // no Max
    sort.Apply(order);
    EXPECT_EQ(order, before);
    WorkProgress progress;
    // The same object runs again after a cancelled and an unchanged run, which must leave nothing
    // behind that spoils this one. A finished sort reports all 1000 thousandths.
    EXPECT_EQ(sort.Run(*pTable, 1, true, order, &progress), RecordSort::Result::Sorted);
    EXPECT_EQ(progress.DonePermille(), 1000);
}

TEST(RecordOrderTest, ColumnsTheListLacksLeaveTheOrder) {
    const auto pTable = TableOf(LogKind::Hour, NastyLog(LogKind::Hour, 3, 50));
    ASSERT_NE(pTable, nullptr);
    std::vector<uint32_t> order(pTable->Count());
    std::iota(order.rbegin(), order.rend(), 0u);
    const std::vector<uint32_t> before = order;
    // One below the first column, one past the last and far beyond: each counts as done, hence
    // true, with nothing moved.
    for (int nColumn : {-1, kLogColumnCount, 100}) {
        EXPECT_TRUE(SortRecordOrder(*pTable, nColumn, true, order));
        EXPECT_EQ(order, before) << nColumn;
    }
}

}  // namespace
