#include "listview/RowKeys.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/os/Strings.h"
#include "platform/ui/MergeSort.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int Sign(long long x, long long y) {
    return x < y ? -1 : (x > y ? 1 : 0);
}

int AtoiOfSlice(LPCSTR pszText, size_t nLength, size_t nFrom, size_t nCount) {
    if (nFrom >= nLength) {
        return 0;
    }
    const std::string slice(pszText + nFrom, std::min(nCount, nLength - nFrom));
    return std::atoi(slice.c_str());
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

// The shape of a text: its bytes with every digit made '0'.
std::string ShapeOf(std::string_view text) {
    std::string shape(text);
    for (char& c : shape) {
        if (IsDigit(c)) {
            c = '0';
        }
    }
    return shape;
}

}  // namespace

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

void RowKeys::Build(const std::vector<const RowTexts*>& rows, int nColumn, int nColumns,
                    BOOL bAscending) {
    const size_t n = rows.size();
    m_bAscending = bAscending;
    m_kinds.assign(n, Kind::None);
    m_numbers.assign(n, 0);
    m_dates.assign(n, DateFields{0, 0, 0});
    m_ranks.assign(n, 0);
    if (nColumn < 0 || nColumn >= nColumns) {
        return;
    }
    bool bAnyOther = false;
    for (size_t i = 0; i < n; ++i) {
        if (rows[i] == nullptr) {
            continue;
        }
        const LPCSTR pszText = rows[i]->ppszTexts[nColumn];
        m_numbers[i] = std::atoi(pszText);
        m_dates[i] = DateFieldsOf(pszText);
        if (CSortListCtrl::IsNumberText(pszText)) {
            m_kinds[i] = Kind::Number;
        } else if (CSortListCtrl::IsDateText(pszText)) {
            m_kinds[i] = Kind::Date;
        } else {
            m_kinds[i] = Kind::Other;
            bAnyOther = true;
        }
    }
    if (!bAnyOther) {
        return;
    }

    // Rank every distinct text of the column in lstrcmpA order: a text of another class
    // may be the second operand of a text comparison.
    std::unordered_map<std::string_view, int> ids;
    ids.reserve(n);
    std::vector<std::string_view> distinct;
    std::vector<int> rowIds(n, -1);
    for (size_t i = 0; i < n; ++i) {
        if (rows[i] == nullptr) {
            continue;
        }
        const std::string_view text(rows[i]->ppszTexts[nColumn]);
        const auto [it, bNew] = ids.try_emplace(text, static_cast<int>(distinct.size()));
        if (bNew) {
            distinct.push_back(text);
        }
        rowIds[i] = it->second;
    }
    const bool bShapeShortcut = DigitsCollateInOrder();
    auto collate = [&](int a, int b) {
        const std::string_view x = distinct[a];
        const std::string_view y = distinct[b];
        if (bShapeShortcut && SameShape(x, y)) {
            const int c = x.compare(y);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        const int c = lstrcmpA(x.data(), y.data());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    // Start from texts grouped by shape and ordered within each group, so that the merge
    // sort calls lstrcmpA mostly where two groups meet.
    std::unordered_map<std::string, int> shapeIds;
    std::vector<int> shapeOfId(distinct.size());
    for (size_t i = 0; i < distinct.size(); ++i) {
        shapeOfId[i] = shapeIds.try_emplace(ShapeOf(distinct[i]), static_cast<int>(shapeIds.size()))
                           .first->second;
    }
    std::vector<int> order(distinct.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<int>(i);
    }
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        return shapeOfId[a] != shapeOfId[b] ? shapeOfId[a] < shapeOfId[b]
                                            : distinct[a] < distinct[b];
    });
    uisort::StableMergeSort(order, collate);
    std::vector<int> rankOfId(distinct.size(), 0);
    int nRank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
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
