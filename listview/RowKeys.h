// Per-row keys of one column that give exactly the comparisons of
// CSortListCtrl::CompareRows, so that a million rows sort without a million-fold
// strcoll: the class of each text, its atoi value, its date fields, its decimal value,
// and its rank among the column's distinct texts in lstrcmpA order. The rows are compared by their
// position before the sort (CListCtrl::SortItemsEx).
#pragma once

#include <vector>

#include "listview/SortListCtrl.h"

struct DateFields {
    int nYear;   // bytes 6..9
    int nMonth;  // bytes 3..4
    int nDay;    // bytes 0..1
};

// A byte '0' to '9'; bytes of multibyte characters never are.
inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// -1, 0 or 1 as x is below, equal to or above y.
inline int Sign(long long x, long long y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

// std::atoi of the text, without the cost of strtol in a multibyte locale.
int AtoiOfText(LPCSTR pszText);

// A text read as a decimal: blanks, an optional '-' or '+', then digits with an optional
// '.' and digits, or "inf", or "nan" ("%10.2f"'s texts of infinities and NaN). The reading
// stops where the text leaves that form, as atoi does, and gives 0 when no digits or word
// were read; bWhole tells whether the text is nothing but that form (a decimal text).
// Independent of the locale: "%10.2f" always writes '.' here.
struct DecimalReading {
    double dValue;
    bool bWhole;
};
DecimalReading ReadDecimalText(LPCSTR pszText);
// ReadDecimalText(pszText).bWhole, without reading the value.
bool IsDecimalForm(LPCSTR pszText);

// -1, 0 or 1 as the value x goes before, with or after y: by value, NaN after every number,
// every NaN equal to every other.
int CompareDecimalValues(double x, double y);

// The three atoi values of a text read as dd/mm/yyyy; a slice past the text's end takes
// the bytes that are there, or is empty (value 0).
DateFields DateFieldsOf(LPCSTR pszText);

// Whether lstrcmpA in the current locale orders two texts that differ only in ASCII
// digits at the same positions as their first differing digit does. Holds in every
// locale that orders the digits 0..9 as numbers and gives them primary weights.
bool DigitsCollateInOrder();

class RowKeys {
public:
    // rows[i] is the RowTexts of the row at position i (nullptr: none).
    void Build(const std::vector<const RowTexts*>& rows, int nColumn, int nColumns,
               BOOL bAscending);

    // The result CompareRows gives for the rows at positions a and b.
    int Compare(int a, int b) const;
    // PFNLVCOMPARE form: lParamSort is the RowKeys.
    static int CompareByPosition(LPARAM a, LPARAM b, LPARAM lParamSort);

private:
    enum class Kind : unsigned char { None, Number, Date, Decimal, Other };
    // Compares first with second by the rule of one class.
    int CompareAs(Kind kind, int first, int second) const;

    std::vector<Kind> m_kinds;
    std::vector<int> m_numbers;
    std::vector<DateFields> m_dates;
    std::vector<double> m_decimals;
    std::vector<int> m_ranks;
    BOOL m_bAscending = TRUE;
};
