#include "listview/RowKeys.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/os/Strings.h"
#include "platform/ui/MergeSort.h"

namespace {

int AtoiOfSlice(LPCSTR pszText, size_t nLength, size_t nFrom, size_t nCount) {
    if (nFrom >= nLength) {
        return 0;
    }
    char slice[8] = {};
    std::memcpy(slice, pszText + nFrom, std::min({nCount, nLength - nFrom, sizeof slice - 1}));
    return AtoiOfText(slice);
}

// Texts of one shape have the same length and the same bytes except where both hold a
// digit. For two such texts, lstrcmpA decides at their first differing digit.
bool SameShape(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && !(IsDigit(a[i]) && IsDigit(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int AtoiOfText(LPCSTR pszText) {
    const char* p = pszText;
    while (std::isspace(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const bool bNegative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    // strtol's range, saturated at its ends, then narrowed to int as atoi does.
    const uint64_t nLimit = bNegative ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
    uint64_t nValue = 0;
    bool bOverflow = false;
    for (; IsDigit(*p); ++p) {
        const auto nDigit = static_cast<uint64_t>(*p - '0');
        if (!bOverflow && nValue > (nLimit - nDigit) / 10) {
            bOverflow = true;
        }
        if (!bOverflow) {
            nValue = nValue * 10 + nDigit;
        }
    }
    if (bOverflow) {
        nValue = nLimit;
    }
    const auto nLong = static_cast<int64_t>(bNegative ? 0 - nValue : nValue);
    return static_cast<int>(nLong);
}

namespace {

// Where a decimal reading of a text finds its parts; the value is left to the caller.
struct DecimalScan {
    enum class Word { None, Inf, Nan } word;
    const char* pDigits;  // the digits, '.' and digits, when word is None
    const char* pEnd;     // where the reading stopped
    bool bNegative;
    bool bRead;  // digits or a word were read
};

DecimalScan ScanDecimal(LPCSTR pszText) {
    const char* p = pszText;
    while (*p == ' ') {
        ++p;
    }
    DecimalScan scan{DecimalScan::Word::None, nullptr, p, *p == '-', false};
    if (*p == '+' || *p == '-') {
        ++p;
    }
    if (std::strncmp(p, "inf", 3) == 0 || std::strncmp(p, "nan", 3) == 0) {
        scan.word = *p == 'i' ? DecimalScan::Word::Inf : DecimalScan::Word::Nan;
        scan.pEnd = p + 3;
        scan.bRead = true;
        return scan;
    }
    scan.pDigits = p;
    while (IsDigit(*p)) {
        ++p;
    }
    if (p == scan.pDigits) {
        return scan;
    }
    if (*p == '.' && IsDigit(p[1])) {
        ++p;
        while (IsDigit(*p)) {
            ++p;
        }
    }
    scan.pEnd = p;
    scan.bRead = true;
    return scan;
}

}  // namespace

bool IsDecimalForm(LPCSTR pszText) {
    const DecimalScan scan = ScanDecimal(pszText);
    return scan.bRead && *scan.pEnd == '\0';
}

DecimalReading ReadDecimalText(LPCSTR pszText) {
    const DecimalScan scan = ScanDecimal(pszText);
    if (!scan.bRead) {
        return DecimalReading{0.0, false};
    }
    double dValue = HUGE_VAL;
    if (scan.word == DecimalScan::Word::Nan) {
        dValue = std::nan("");
    } else if (scan.word == DecimalScan::Word::None &&
               std::from_chars(scan.pDigits, scan.pEnd, dValue).ec ==
                   std::errc::result_out_of_range) {
        // from_chars rounds as strtod does, without strtod's locale. Out of a double's
        // range, strtod gives infinity for a whole part other than zeros, else zero.
        const char* p = scan.pDigits;
        while (*p == '0') {
            ++p;
        }
        dValue = IsDigit(*p) ? HUGE_VAL : 0.0;
    }
    return DecimalReading{scan.bNegative ? -dValue : dValue, *scan.pEnd == '\0'};
}

int CompareDecimalValues(double x, double y) {
    const bool bNanX = std::isnan(x);
    const bool bNanY = std::isnan(y);
    if (bNanX || bNanY) {
        return Sign(bNanX, bNanY);
    }
    return x < y ? -1 : (x > y ? 1 : 0);
}

DateFields DateFieldsOf(LPCSTR pszText) {
    const size_t nLength = std::strlen(pszText);
    return DateFields{AtoiOfSlice(pszText, nLength, 6, 4), AtoiOfSlice(pszText, nLength, 3, 2),
                      AtoiOfSlice(pszText, nLength, 0, 2)};
}

bool DigitsCollateInOrder() {
    static const char* const kContexts[][2] = {{"", ""}, {"a", "b"}, {" ", "."}, {"/", ":"}};
    for (const auto& context : kContexts) {
        for (char d = '0'; d < '9'; ++d) {
            const std::string lower = std::string(context[0]) + d + context[1];
            const std::string higher =
                std::string(context[0]) + static_cast<char>(d + 1) + context[1];
            if (lstrcmpA(lower.c_str(), higher.c_str()) >= 0 ||
                lstrcmpA(higher.c_str(), lower.c_str()) <= 0) {
                return false;
            }
        }
    }
    return true;
}

namespace {

// Numbers the distinct texts in order of first appearance: ids[i] for texts[i] (-1 for
// none), distinct[id] for each number. Open addressing over one flat table; the hashes
// were taken while the texts were in the cache, so bytes are compared only on a match.
void NumberDistinctTexts(const std::vector<std::string_view>& texts,
                         const std::vector<size_t>& hashes, const std::vector<bool>& present,
                         std::vector<int>& ids, std::vector<std::string_view>& distinct) {
    size_t nSlots = 16;
    while (nSlots < texts.size() * 2) {
        nSlots *= 2;
    }
    std::vector<int> slots(nSlots, -1);
    std::vector<size_t> distinctHashes;
    ids.assign(texts.size(), -1);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!present[i]) {
            continue;
        }
        size_t slot = hashes[i] & (nSlots - 1);
        while (slots[slot] >= 0 &&
               (distinctHashes[slots[slot]] != hashes[i] || distinct[slots[slot]] != texts[i])) {
            slot = (slot + 1) & (nSlots - 1);
        }
        if (slots[slot] < 0) {
            slots[slot] = static_cast<int>(distinct.size());
            distinct.push_back(texts[i]);
            distinctHashes.push_back(hashes[i]);
        }
        ids[i] = slots[slot];
    }
}

// Numbers the shapes of the distinct texts; a column has only a handful of them.
std::vector<int> ShapeIdsOf(const std::vector<std::string_view>& distinct) {
    std::vector<std::string_view> shapes;  // one text of each shape
    std::vector<size_t> hashes;
    std::vector<int> shapeIds(distinct.size(), 0);
    for (size_t i = 0; i < distinct.size(); ++i) {
        size_t hash = distinct[i].size();
        for (char c : distinct[i]) {
            hash = hash * 131 + static_cast<unsigned char>(IsDigit(c) ? '0' : c);
        }
        size_t k = 0;
        while (k < shapes.size() && (hashes[k] != hash || !SameShape(shapes[k], distinct[i]))) {
            ++k;
        }
        if (k == shapes.size()) {
            shapes.push_back(distinct[i]);
            hashes.push_back(hash);
        }
        shapeIds[i] = static_cast<int>(k);
    }
    return shapeIds;
}

}  // namespace

void RowKeys::Build(const std::vector<const RowTexts*>& rows, int nColumn, int nColumns,
                    BOOL bAscending) {
    const size_t n = rows.size();
    m_bAscending = bAscending;
    m_kinds.assign(n, Kind::None);
    m_numbers.assign(n, 0);
    m_dates.clear();
    m_decimals.assign(n, 0.0);
    m_ranks.assign(n, 0);
    if (nColumn < 0 || nColumn >= nColumns) {
        return;
    }
    // One pass over the column reads every text once. The rows' blocks lie wherever the
    // heap put them, so blocks and texts are fetched a few rows ahead of use; a million
    // rows would otherwise wait on memory once per row.
    constexpr size_t kAhead = 16;
    std::vector<std::string_view> texts(n);
    std::vector<size_t> hashes(n, 0);
    std::vector<bool> present(n, false);
    bool bAnyDate = false;
    bool bAnyDecimal = false;
    bool bAnyOther = false;
    for (size_t i = 0; i < n; ++i) {
        if (i + kAhead < n && rows[i + kAhead] != nullptr) {
            __builtin_prefetch(rows[i + kAhead]);
        }
        if (i + kAhead / 2 < n && rows[i + kAhead / 2] != nullptr) {
            __builtin_prefetch(rows[i + kAhead / 2]->ppszTexts[nColumn]);
        }
        if (rows[i] == nullptr) {
            continue;
        }
        const LPCSTR pszText = rows[i]->ppszTexts[nColumn];
        present[i] = true;
        texts[i] = pszText;
        hashes[i] = std::hash<std::string_view>{}(texts[i]);
        m_numbers[i] = AtoiOfText(pszText);
        if (CSortListCtrl::IsNumberText(pszText)) {
            m_kinds[i] = Kind::Number;
            continue;
        }
        if (CSortListCtrl::IsDateText(pszText)) {
            m_kinds[i] = Kind::Date;
            bAnyDate = true;
            continue;
        }
        if (CSortListCtrl::IsDecimalText(pszText)) {
            m_kinds[i] = Kind::Decimal;
            m_decimals[i] = ReadDecimalText(pszText).dValue;
            bAnyDecimal = true;
        } else {
            m_kinds[i] = Kind::Other;
            bAnyOther = true;
        }
    }
    // Date fields are read only when some text is a date text, the first operand that
    // makes a comparison read them.
    if (bAnyDate) {
        m_dates.resize(n, DateFields{0, 0, 0});
        for (size_t i = 0; i < n; ++i) {
            if (present[i]) {
                m_dates[i] = DateFieldsOf(texts[i].data());
            }
        }
    }
    // Likewise the decimal values of the other classes' texts (decimal texts were read
    // above): a decimal text reads any second operand by value.
    if (bAnyDecimal) {
        for (size_t i = 0; i < n; ++i) {
            if (m_kinds[i] != Kind::Decimal && m_kinds[i] != Kind::None) {
                m_decimals[i] = ReadDecimalText(texts[i].data()).dValue;
            }
        }
    }
    if (!bAnyOther) {
        return;
    }

    // Rank every distinct text of the column in lstrcmpA order: a text of another class
    // may be the second operand of a text comparison.
    std::vector<int> rowIds;
    std::vector<std::string_view> distinct;
    NumberDistinctTexts(texts, hashes, present, rowIds, distinct);
    const size_t nDistinct = distinct.size();

    // Texts of one shape (the same bytes but for digits in the same places) collate as
    // their bytes do wherever the locale orders digits as numbers: sorted by shape and
    // bytes, each shape is one ordered run, and lstrcmpA is needed only where runs meet.
    std::vector<int> order(nDistinct);
    for (size_t i = 0; i < nDistinct; ++i) {
        order[i] = static_cast<int>(i);
    }
    const bool bShapeShortcut = DigitsCollateInOrder();
    std::vector<int> runOf;
    std::vector<int> placeOf(nDistinct, 0);
    if (bShapeShortcut) {
        runOf = ShapeIdsOf(distinct);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return runOf[a] != runOf[b] ? runOf[a] < runOf[b] : distinct[a] < distinct[b];
        });
        for (size_t k = 0; k < nDistinct; ++k) {
            placeOf[order[k]] = static_cast<int>(k);
        }
    }
    auto collate = [&](int a, int b) {
        if (bShapeShortcut && runOf[a] == runOf[b]) {
            return Sign(placeOf[a], placeOf[b]);
        }
        const int c = lstrcmpA(distinct[a].data(), distinct[b].data());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    uisort::StableMergeSort(order, collate);
    std::vector<int> rankOfId(nDistinct, 0);
    int nRank = 0;
    for (size_t k = 0; k < nDistinct; ++k) {
        if (k > 0 && collate(order[k - 1], order[k]) != 0) {
            ++nRank;
        }
        rankOfId[order[k]] = nRank;
    }
    for (size_t i = 0; i < n; ++i) {
        if (rowIds[i] >= 0) {
            m_ranks[i] = rankOfId[rowIds[i]];
        }
    }
}

int RowKeys::CompareAs(Kind kind, int first, int second) const {
    if (m_kinds[first] == Kind::None || m_kinds[second] == Kind::None) {
        return 0;
    }
    switch (kind) {
        case Kind::Number:
            return Sign(m_numbers[first], m_numbers[second]);
        case Kind::Date: {
            const DateFields& a = m_dates[first];
            const DateFields& b = m_dates[second];
            if (a.nYear != b.nYear) {
                return Sign(a.nYear, b.nYear);
            }
            if (a.nMonth != b.nMonth) {
                return Sign(a.nMonth, b.nMonth);
            }
            return Sign(a.nDay, b.nDay);
        }
        case Kind::Decimal:
            return CompareDecimalValues(m_decimals[first], m_decimals[second]);
        default:
            return Sign(m_ranks[first], m_ranks[second]);
    }
}

int RowKeys::Compare(int a, int b) const {
    // The class comes from the row handed over first, before the operands are swapped.
    return m_bAscending ? CompareAs(m_kinds[a], a, b) : CompareAs(m_kinds[a], b, a);
}

int RowKeys::CompareByPosition(LPARAM a, LPARAM b, LPARAM lParamSort) {
    return reinterpret_cast<const RowKeys*>(lParamSort)
        ->Compare(static_cast<int>(a), static_cast<int>(b));
}
