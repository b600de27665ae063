#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ListFixture.h"
#include "listview/RowKeys.h"
#include "listview/SortListCtrl.h"

namespace {

// Sets the sort state directly, as a click would, without sorting.
class CStateList : public CSortListCtrl {
public:
    void SetState(int nColumn, int nColumns, BOOL bAscending) {
        m_nSortColumn = nColumn;
        m_nColumns = nColumns;
        m_bAscending = bAscending;
    }
    BOOL SortByRule() {
        return SortItems(&CSortListCtrl::CompareRows, reinterpret_cast<DWORD_PTR>(this));
    }
};

class LocaleGuard {
public:
    explicit LocaleGuard(const char* name) : m_saved(std::setlocale(LC_ALL, nullptr)) {
        m_bOk = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~LocaleGuard() { std::setlocale(LC_ALL, m_saved.c_str()); }
    bool Ok() const { return m_bOk; }

private:
    std::string m_saved;
    bool m_bOk;
};

struct CompareCase {
    const char* s1;
    const char* s2;
    BOOL bAscending;
    int nSign;
};

void PrintTo(const CompareCase& c, std::ostream* os) {
    *os << '"' << c.s1 << "\" vs \"" << c.s2 << '"' << (c.bAscending ? " asc" : " desc");
}

class CompareRowsTest : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareRowsTest, FollowsTheClassOfTheFirstText) {
    LocaleGuard locale("C.UTF-8");
    ASSERT_TRUE(locale.Ok());
    const CompareCase& c = GetParam();
    CStateList list;
    list.SetState(0, 1, c.bAscending);
    LPSTR first[] = {const_cast<LPSTR>(c.s1)};
    LPSTR second[] = {const_cast<LPSTR>(c.s2)};
    RowTexts row1{first, 0};
    RowTexts row2{second, 0};
    const int nResult =
        CSortListCtrl::CompareRows(reinterpret_cast<LPARAM>(&row1), reinterpret_cast<LPARAM>(&row2),
                                   reinterpret_cast<LPARAM>(&list));
    EXPECT_EQ((nResult > 0) - (nResult < 0), c.nSign) << "rule";
    // The keys of a click give the same answer for the same pair.
    RowKeys keys;
    keys.Build({&row1, &row2}, 0, 1, c.bAscending);
    const int nKeyed = keys.Compare(0, 1);
    EXPECT_EQ((nKeyed > 0) - (nKeyed < 0), c.nSign) << "keys";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareRowsTest,
    testing::Values(
        CompareCase{"9", "10", TRUE, -1}, CompareCase{"9", "10", FALSE, 1},
        CompareCase{"007", "7", TRUE, 0}, CompareCase{"", "5", TRUE, -1},
        CompareCase{"", "", TRUE, 0},
        // 12a is text, so it compares by lstrcmpA; 12 is a number, and atoi("12a") is 12.
        CompareCase{"12a", "12", TRUE, 1}, CompareCase{"12", "12a", TRUE, 0},
        // Descending swaps the operands after the class is taken from the first.
        CompareCase{"12a", "12", FALSE, -1}, CompareCase{"12", "12a", FALSE, 0},
        CompareCase{"31/12/1999", "01/01/2000", TRUE, -1},
        CompareCase{"31/12/1999", "01/01/2000", FALSE, 1},
        CompareCase{"13/13/2000", "01/12/2000", TRUE, 1},
        CompareCase{"02/01/2000", "01/01/2000", TRUE, 1},
        CompareCase{"1/2/2000", "10", TRUE, -1},  // not a date: '/' sorts before '0'
        CompareCase{"01/01/2000", "5", TRUE, 1},  // short second text: empty year slice
        CompareCase{"-5", "3", TRUE, -1},         // a negative log time is a decimal
        CompareCase{"2024/01/31 23:59:00", "2024/02/01 00:00:00", TRUE, -1},
        CompareCase{"     12.50", "    100.00", TRUE, -1},  // values compare by value
        CompareCase{"03 1 1 X", "03 1 1  ", TRUE, 1}));

// Decimal texts: blanks, a sign, digits, '.' and digits, or "%10.2f"'s inf and nan.
INSTANTIATE_TEST_SUITE_P(
    Decimals, CompareRowsTest,
    testing::Values(
        // Negatives by value, where the texts would say otherwise.
        CompareCase{"     -0.30", "      5.00", TRUE, -1},
        CompareCase{"     -0.30", "      5.00", FALSE, 1},
        CompareCase{"    -12.50", "     -7.80", TRUE, -1},
        CompareCase{"     -7.80", "     10.10", TRUE, -1},
        CompareCase{"-1", "-10", TRUE, 1},  // lstrcmpA would put -1 first
        CompareCase{"-3", "  -3.00", TRUE, 0},
        // Wider than the format's ten bytes, so without a leading blank.
        CompareCase{"12345678.00", "  99999.99", TRUE, 1},
        CompareCase{"-12345678.00", "     -0.01", TRUE, -1},
        CompareCase{"12345678.00", "12345678.01", FALSE, 1},
        // Equal values are equal, whatever their sign or spelling.
        CompareCase{"     -0.00", "      0.00", TRUE, 0},
        CompareCase{"      0.00", "     -0.00", FALSE, 0}, CompareCase{"+5", "      5.00", TRUE, 0},
        CompareCase{" 7", "7", TRUE, 0},
        // Infinities at the ends, NaN after them ascending and before them descending.
        CompareCase{"       inf", "12345678.00", TRUE, 1},
        CompareCase{"      -inf", "-12345678.00", TRUE, -1},
        CompareCase{"       nan", "       inf", TRUE, 1},
        CompareCase{"       nan", "       inf", FALSE, -1},
        CompareCase{"       inf", "       nan", TRUE, -1},
        CompareCase{"       inf", "       nan", FALSE, 1},
        CompareCase{"      -nan", "      -inf", TRUE, 1},
        CompareCase{"      -nan", "      -inf", FALSE, -1},
        CompareCase{"      -nan", "       nan", TRUE, 0},
        CompareCase{"      -nan", "       nan", FALSE, 0},
        // A second text of another shape is read by value as far as the form goes, 0 when
        // nothing is read, as atoi reads the second text of a number comparison.
        CompareCase{"      5.00", "", TRUE, 1}, CompareCase{"     -5.00", "", TRUE, -1},
        CompareCase{"     -5.00", "", FALSE, 1}, CompareCase{"      0.50", "", TRUE, 1},
        CompareCase{"      0.00", "", TRUE, 0}, CompareCase{"      5.00", "12a", TRUE, -1},
        CompareCase{"      5.00", "abc", TRUE, 1},
        CompareCase{"      5.00", "31/12/1999", TRUE, -1},
        CompareCase{"      5.00", "      -inf X", TRUE, 1},
        CompareCase{"      5.00", "nanny", TRUE, -1},
        // The empty text stays a number text: atoi reads the value's whole part.
        CompareCase{"", "     -5.00", TRUE, 1}, CompareCase{"", "      0.50", TRUE, 0},
        CompareCase{"", "       nan", TRUE, 0},
        // Not decimal texts: compared as texts, though the second one is a decimal.
        CompareCase{"5.", "5", TRUE, 1}, CompareCase{".5", "      0.10", TRUE, 1},
        CompareCase{"1e5", "9", TRUE, -1}, CompareCase{"infinity", "inf", TRUE, 1},
        CompareCase{"\t7", "1", TRUE, -1}, CompareCase{"-", "-1", TRUE, -1},
        CompareCase{"12.50 X", "12.50", TRUE, 1}, CompareCase{"INF", "       inf", TRUE, 1}));

TEST(TextClasses, NumberAndDateTexts) {
    EXPECT_TRUE(CSortListCtrl::IsNumberText(""));
    EXPECT_TRUE(CSortListCtrl::IsNumberText("0123456789"));
    EXPECT_FALSE(CSortListCtrl::IsNumberText("12a"));
    EXPECT_FALSE(CSortListCtrl::IsNumberText("-1"));
    EXPECT_FALSE(CSortListCtrl::IsNumberText(" 1"));
    EXPECT_FALSE(CSortListCtrl::IsNumberText("\xEF\xBC\x91"));  // a full-width digit
    EXPECT_TRUE(CSortListCtrl::IsDateText("13/13/2000"));
    EXPECT_FALSE(CSortListCtrl::IsDateText("1/2/2000"));
    EXPECT_FALSE(CSortListCtrl::IsDateText("01/01/20000"));
    EXPECT_FALSE(CSortListCtrl::IsDateText("01-01-2000"));
    EXPECT_EQ(CSortListCtrl::CompareDateTexts("01/01/2000", "01/01/2000"), 0);
    for (const char* text : {"     -0.30", "12345678.00", "+5", "-7", " 7", "       inf",
                             "      -inf", "       nan", "      -nan", "0.5"}) {
        EXPECT_TRUE(CSortListCtrl::IsDecimalText(text)) << '"' << text << '"';
    }
    for (const char* text : {"", "-", " ", "5.", ".5", "1e5", "1.2.3", "--1", "- 1", "5 ", "\t5",
                             "0x10", "infinity", "nan(1)", "INF", "\xEF\xBC\x91"}) {
        EXPECT_FALSE(CSortListCtrl::IsDecimalText(text)) << '"' << text << '"';
    }
}

// A column as the log listing and worse: numbers, near-numbers, dates, text, blanks.
std::string RandomText(std::mt19937& rng) {
    static const char* const kPieces[] = {"12a", "-3", "abc", "Abc", " 7", "", "X", "é"};
    // Decimal texts and texts that nearly are.
    static const char* const kDecimals[] = {"       inf", "      -inf", "       nan", "      -nan",
                                            "     -0.00", "      0.00", "+5",         "5.",
                                            ".5",         "1e5",        "infinity",   "-",
                                            "  -12",      "nanny",      "\t3.5",      "-7.25 X"};
    switch (rng() % 8) {
        case 0:
            return std::to_string(rng() % 1000);
        case 1: {
            char date[16];
            std::snprintf(date, sizeof date, "%02u/%02u/%04u", unsigned(rng() % 40),
                          unsigned(rng() % 14), unsigned(1990 + rng() % 40));
            return date;
        }
        case 2: {
            char value[32];
            std::snprintf(value, sizeof value, "%10.2f",
                          (static_cast<int>(rng() % 200000) - 100000) / 100.0);
            return value;
        }
        case 6: {
            // Values wider than the format's ten bytes, and negative log times.
            char value[32];
            if (rng() % 2) {
                std::snprintf(value, sizeof value, "%10.2f",
                              (static_cast<double>(rng() % 4000000000u) - 2e9) / 100.0);
            } else {
                std::snprintf(value, sizeof value, "-%u", unsigned(rng() % 100000));
            }
            return value;
        }
        case 7:
            return kDecimals[rng() % std::size(kDecimals)];
        case 3:
            return kPieces[rng() % std::size(kPieces)];
        case 4: {
            char status[16];
            std::snprintf(status, sizeof status, "%02u %u %u %s", unsigned(rng() % 4),
                          unsigned(rng() % 2), unsigned(rng() % 2), rng() % 2 ? "X" : " ");
            return status;
        }
        default:
            return std::to_string(rng() % 1000) + kPieces[rng() % std::size(kPieces)];
    }
}

class MixedColumnTest : public testing::TestWithParam<const char*> {};

// The keyed sort of a click must put the rows exactly where the comparison rule puts
// them, including in a column whose comparisons contradict each other.
TEST_P(MixedColumnTest, KeyedSortEqualsRuleSortAndStaysWhole) {
    LocaleGuard locale(GetParam());
    if (!locale.Ok()) {
        GTEST_SKIP() << GetParam() << " is not generated here";
    }
    QWidget parent;
    CSortListCtrl keyed;
    CStateList rule;
    ASSERT_TRUE(keyed.Create(LVS_REPORT, RECT{0, 0, 200, 100}, nullptr, 1));
    ASSERT_TRUE(rule.Create(LVS_REPORT, RECT{0, 0, 200, 100}, nullptr, 2));
    keyed.SetColumns("T,50;I,50");
    rule.SetColumns("T,50;I,50");
    std::mt19937 rng(20240611);
    const int nRows = 6000;
    for (int i = 0; i < nRows; ++i) {
        const std::string text = RandomText(rng);
        const std::string id = std::to_string(i);
        keyed.AddRow(text.c_str(), id.c_str());
        rule.AddRow(text.c_str(), id.c_str());
    }
    auto ids = [](CSortListCtrl& list) {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetItemCount(); ++i) {
            out.emplace_back(reinterpret_cast<const RowTexts*>(list.GetItemData(i))->ppszTexts[1]);
        }
        return out;
    };
    for (BOOL bAscending : {TRUE, FALSE, TRUE}) {
        keyed.SortByColumn(0, bAscending);
        rule.SetState(0, 2, bAscending);
        rule.SortByRule();
        const std::vector<std::string> keyedIds = ids(keyed);
        ASSERT_EQ(keyedIds, ids(rule)) << (bAscending ? "ascending" : "descending");
        std::vector<std::string> sorted = keyedIds;
        std::sort(sorted.begin(), sorted.end());
        std::vector<std::string> all;
        for (int i = 0; i < nRows; ++i) {
            all.push_back(std::to_string(i));
        }
        std::sort(all.begin(), all.end());
        EXPECT_EQ(sorted, all);
    }
    keyed.DestroyWindow();
    rule.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Locales, MixedColumnTest, testing::Values("C.UTF-8", "en_US.UTF-8"));

// The keys' atoi must be the library's for every text, blanks, signs and overflow included.
TEST(RowKeys, AtoiOfTextIsAtoi) {
    static const char kAlphabet[] = " \t\v+-0123456789a.\xC3\xA9";
    std::mt19937 rng(99);
    std::vector<std::string> texts = {"",
                                      "-",
                                      "+",
                                      " -0",
                                      "2147483647",
                                      "2147483648",
                                      "-2147483649",
                                      "9223372036854775807",
                                      "9223372036854775808",
                                      "-9223372036854775808",
                                      "-9223372036854775809",
                                      "99999999999999999999999"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const size_t nLength = rng() % 24;
        for (size_t k = 0; k < nLength; ++k) {
            text.push_back(kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        }
        texts.push_back(text);
    }
    for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
        LocaleGuard locale(name);
        if (!locale.Ok()) {
            continue;
        }
        for (const std::string& text : texts) {
            ASSERT_EQ(AtoiOfText(text.c_str()), std::atoi(text.c_str())) << '"' << text << '"';
        }
    }
}

// A decimal text's value is strtod's, to the last bit, in any locale's decimal point;
// every other text reads as 0 or as its leading decimal text.
TEST(RowKeys, DecimalValueIsStrtodOfTheDecimalText) {
    static const char kAlphabet[] = "  +-0123456789.9.";
    std::mt19937 rng(7);
    std::vector<std::string> texts = {"       inf",
                                      "      -inf",
                                      "       nan",
                                      "      -nan",
                                      "12345678.00",
                                      "-0.00",
                                      "0.1",
                                      "179769313486231570" + std::string(300, '0'),
                                      "0." + std::string(400, '0') + "1",
                                      "9007199254740993",
                                      "1.00000000000000011102230246251565404236316680908203125"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        const size_t nLength = 1 + rng() % 30;
        for (size_t k = 0; k < nLength; ++k) {
            text.push_back(kAlphabet[rng() % (sizeof kAlphabet - 1)]);
        }
        texts.push_back(text);
    }
    LocaleGuard locale("C.UTF-8");
    ASSERT_TRUE(locale.Ok());
    int nDecimals = 0;
    for (const std::string& text : texts) {
        const DecimalReading reading = ReadDecimalText(text.c_str());
        ASSERT_EQ(reading.bWhole, CSortListCtrl::IsDecimalText(text.c_str()) != FALSE) << text;
        if (!reading.bWhole) {
            continue;
        }
        ++nDecimals;
        const double dExpected = std::strtod(text.c_str(), nullptr);
        if (std::isnan(dExpected)) {
            EXPECT_TRUE(std::isnan(reading.dValue)) << text;
        } else {
            EXPECT_EQ(reading.dValue, dExpected) << '"' << text << '"';
        }
        // The same value follows the text as a second operand, whatever comes after it.
        EXPECT_EQ(
            CompareDecimalValues(ReadDecimalText((text + " X").c_str()).dValue, reading.dValue), 0)
            << text;
    }
    EXPECT_GT(nDecimals, 1000);
    LocaleGuard comma("de_DE.UTF-8");  // a decimal comma does not change the reading
    EXPECT_EQ(ReadDecimalText("     12.50").dValue, 12.5);
}

TEST(RowKeys, ShapeShortcutHoldsInTheLocale) {
    for (const char* name : {"C.UTF-8", "en_US.UTF-8"}) {
        LocaleGuard locale(name);
        if (locale.Ok()) {
            EXPECT_TRUE(DigitsCollateInOrder()) << name;
        }
    }
}

TEST(MergeSortOrder, EqualRowsKeepTheirOrder) {
    QWidget parent;
    CSortListCtrl list;
    ASSERT_TRUE(list.Create(LVS_REPORT, RECT{0, 0, 200, 100}, nullptr, 1));
    list.SetColumns("K,50;I,50");
    const char* keys[] = {"2", "1", "2", "1", "2"};
    for (int i = 0; i < 5; ++i) {
        list.AddRow(keys[i], std::to_string(i).c_str());
    }
    list.SortByColumn(0, TRUE);
    std::string order;
    char buffer[8];
    for (int i = 0; i < 5; ++i) {
        list.GetItemText(i, 1, buffer, sizeof buffer);
        order += buffer;
    }
    EXPECT_EQ(order, "13024");
    list.SortByColumn(0, FALSE);
    order.clear();
    for (int i = 0; i < 5; ++i) {
        list.GetItemText(i, 1, buffer, sizeof buffer);
        order += buffer;
    }
    EXPECT_EQ(order, "02413");
    list.DestroyWindow();
}

}  // namespace
