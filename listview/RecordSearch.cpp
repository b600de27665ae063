#include "listview/RecordSearch.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "listview/CellTexts.h"
#include "platform/os/System.h"
#include "platform/ui/BackgroundWork.h"

namespace {

char Folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whether the text of nLength bytes holds the wanted text, already folded, ignoring case.
// Only a wanted text with letters needs the text folded: digits and signs fold to themselves.
bool Holds(char* pszText, size_t nLength, std::string_view wanted, bool bLetters) {
    if (bLetters) {
        std::transform(pszText, pszText + nLength, pszText, Folded);
    }
    return std::string_view(pszText, nLength).find(wanted) != std::string_view::npos;
}

// The characters, folded, that a column's texts are made of, and the longest text: a typed
// text with any other character, or longer, cannot be in that column.
struct ColumnAlphabet {
    const char* pszCharacters;
    size_t nLongest;
};
constexpr ColumnAlphabet kAlphabets[kLogColumnCount] = {
    {"-0123456789", 11},                                // TimeT: an int32
    {"0123456789/ :", 20},                              // Date time
    {"0123456789ABCDEF X", 9},                          // AL Q P E
    {" -.0123456789INFA", LogRowTexts::kTextSize - 1},  // a value: digits, or inf and nan
    {" -.0123456789INFA", LogRowTexts::kTextSize - 1},
    {" -.0123456789INFA", LogRowTexts::kTextSize - 1},
    {" -.0123456789INFA", LogRowTexts::kTextSize - 1},
};

bool CanHold(int nColumn, const std::string& strWanted) {
    const ColumnAlphabet& alphabet = kAlphabets[nColumn];
    return strWanted.size() <= alphabet.nLongest &&
           strWanted.find_first_not_of(alphabet.pszCharacters) == std::string::npos;
}

// Looks for a folded text in the columns that could hold it; one per thread, for its own
// cache of the day's text.
class TextMatcher {
public:
    TextMatcher(const LogTable& table, const std::string& strWanted, const bool* pbColumns)
        : m_cells(table),
          m_wanted(strWanted),
          m_bLetters(std::any_of(strWanted.begin(), strWanted.end(),
                                 [](char c) { return c >= 'A' && c <= 'Z'; })),
          m_pbColumns(pbColumns) {}

    bool operator()(uint32_t nRecord) {
        char szText[LogRowTexts::kTextSize];
        for (int nColumn = 0; nColumn < kLogColumnCount; ++nColumn) {
            if (m_pbColumns[nColumn]) {
                const size_t nLength = m_cells.Format(nRecord, nColumn, szText);
                if (Holds(szText, nLength, m_wanted, m_bLetters)) {
                    return true;
                }
            }
        }
        return false;
    }

private:
    CellTexts m_cells;
    std::string_view m_wanted;
    bool m_bLetters;
    const bool* m_pbColumns;
};

// The rows after nFrom in the direction given, round the ends, ending at nFrom itself: step
// k's row, and whether the walk went past an end to reach it. Starting before the first row
// (after the last) is no wrap.
class RowWalk {
public:
    RowWalk(int64_t nRows, int nFrom, bool bForward) : m_nRows(nRows), m_bForward(bForward) {
        if (nFrom < 0) {
            m_nFirst = bForward ? 0 : nRows - 1;
            return;
        }
        m_bMayWrap = true;
        m_nFirst = bForward ? int64_t{nFrom} + 1 : int64_t{nFrom} - 1;
        if (m_nFirst < 0 || m_nFirst >= nRows) {
            m_nFirst = bForward ? 0 : nRows - 1;
            m_bWrappedAtOnce = true;
        }
    }

    int64_t RowAt(int64_t k, bool& bWrapped) const {
        int64_t nRow = m_bForward ? m_nFirst + k : m_nFirst - k;
        bWrapped = m_bWrappedAtOnce;
        if (nRow >= m_nRows || nRow < 0) {
            nRow += nRow < 0 ? m_nRows : -m_nRows;
            bWrapped = m_bMayWrap;
        }
        return nRow;
    }

private:
    int64_t m_nRows;
    bool m_bForward;
    int64_t m_nFirst = 0;
    bool m_bMayWrap = false;
    bool m_bWrappedAtOnce = false;
};

constexpr int64_t kRowsPerStep = 1 << 16;

// The first step of the walk whose record matches, the steps taken in pieces of kRowsPerStep
// by as many threads as the process may use, each with a matcher of its own made by
// makeMatcher(). A piece is only begun while no match lies before it, so the work past the
// first match is at most a piece per thread. Progress is told and a cancel looked at between
// pieces.
template <class MakeMatcher>
FoundRow Walk(RowOrder order, int nFrom, bool bForward, WorkProgress* pProgress,
              const MakeMatcher& makeMatcher) {
    FoundRow found;
    const int64_t n = static_cast<int64_t>(order.size());
    if (n == 0) {
        return found;
    }
    const RowWalk walk(n, nFrom, bForward);
    const int64_t nPieces = (n + kRowsPerStep - 1) / kRowsPerStep;
    std::atomic<int64_t> nNextPiece{0};
    std::atomic<int64_t> nFirstMatch{n};  // the step; n: none yet
    std::atomic<bool> bCancelled{false};

    const auto work = [&] {
        auto matches = makeMatcher();
        for (;;) {
            const int64_t nPiece = nNextPiece.fetch_add(1);
            const int64_t nStart = nPiece * kRowsPerStep;
            if (nPiece >= nPieces || nStart >= nFirstMatch.load() || bCancelled.load()) {
                return;
            }
            if (pProgress != nullptr) {
                pProgress->SetDone(static_cast<double>(nStart) / static_cast<double>(n));
                if (pProgress->Cancelled()) {
                    bCancelled = true;
                    return;
                }
            }
            const int64_t nEnd = std::min(n, nStart + kRowsPerStep);
            for (int64_t k = nStart; k < nEnd; ++k) {
                bool bWrapped = false;
                const int64_t nRow = walk.RowAt(k, bWrapped);
                if (matches(order[static_cast<size_t>(nRow)])) {
                    int64_t nBefore = nFirstMatch.load();
                    while (k < nBefore && !nFirstMatch.compare_exchange_weak(nBefore, k)) {
                    }
                    return;  // later pieces lie after this match
                }
            }
        }
    };

    // Asked only when there is work to share: the answer reads the system's files.
    const int nThreads =
        nPieces < 2
            ? 1
            : static_cast<int>(std::min<int64_t>(std::min(os::UsableProcessors(), 8), nPieces));
    std::vector<std::thread> helpers;
    for (int i = 1; i < nThreads; ++i) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // fewer threads do the same work
        }
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
    if (bCancelled) {
        found.bCancelled = true;
        return found;
    }
    const int64_t k = nFirstMatch.load();
    if (k < n) {
        found.nRow = static_cast<int>(walk.RowAt(k, found.bWrapped));
    }
    return found;
}

}  // namespace

TimeRow FindRowOfTime(const LogTable& table, RowOrder order, std::optional<uint32_t> nFirst) {
    TimeRow result;
    if (order.empty()) {
        return result;
    }
    // One pass over the rows, whatever their order: the earliest time at or after nFirst,
    // the first shown of its records.
    bool bFound = false;
    uint32_t nBest = 0;
    for (size_t nRow = 0; nFirst && nRow < order.size(); ++nRow) {
        const uint32_t nSeconds = table.CalendarSeconds(order[nRow]);
        if (nSeconds >= *nFirst && (!bFound || nSeconds < nBest)) {
            bFound = true;
            nBest = nSeconds;
            result.nRow = static_cast<int>(nRow);
            if (nSeconds == *nFirst) {
                break;  // none comes earlier
            }
        }
    }
    result.bNoneAfter = !bFound;
    return result;
}

FoundRow FindRowWithText(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                         const char* pszText, int nColumn, WorkProgress* pProgress) {
    std::string strWanted(pszText != nullptr ? pszText : "");
    if (strWanted.empty()) {
        return {};
    }
    std::transform(strWanted.begin(), strWanted.end(), strWanted.begin(), Folded);
    bool bColumns[kLogColumnCount] = {};
    bool bAny = false;
    for (int i = 0; i < kLogColumnCount; ++i) {
        const bool bLooked = nColumn < 0 || nColumn >= kLogColumnCount || nColumn == i;
        bColumns[i] = bLooked && i - 3 < table.ValueCount() && CanHold(i, strWanted);
        bAny = bAny || bColumns[i];
    }
    if (!bAny) {
        // No row can hold it; a cancel that came meanwhile still counts as one.
        FoundRow found;
        found.bCancelled = pProgress != nullptr && pProgress->Cancelled();
        return found;
    }
    return Walk(order, nFrom, bForward, pProgress,
                [&] { return TextMatcher(table, strWanted, bColumns); });
}

FoundRow FindMarkedRow(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                       WorkProgress* pProgress) {
    return Walk(order, nFrom, bForward, pProgress,
                [&] { return [&table](uint32_t nRecord) { return table.Mark(nRecord); }; });
}

FoundRow FindProblemRow(const LogProblems& problems, RowOrder order, int nFrom, bool bForward,
                        WorkProgress* pProgress) {
    return Walk(order, nFrom, bForward, pProgress, [&] {
        return [&problems](uint32_t nRecord) { return problems.ReasonsOf(nRecord) != 0; };
    });
}
