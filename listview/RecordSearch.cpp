#include "listview/RecordSearch.h"

#include <cstring>

#include "datalog/LogListing.h"
#include "platform/ui/BackgroundWork.h"

namespace {

void DateTextOf(uint32_t nSeconds, char* psz) {
    SYSTEMTIME st{};
    LogTimeToCalendar(static_cast<int32_t>(nSeconds + kLogTimeOffset), st);
    FormatLogDate(st, psz);
}

char Folded(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool Holds(const char* pszText, const char* pszWanted, size_t nWanted) {
    for (const char* p = pszText; *p != '\0'; ++p) {
        size_t k = 0;
        while (k < nWanted && p[k] != '\0' && Folded(p[k]) == Folded(pszWanted[k])) {
            ++k;
        }
        if (k == nWanted) {
            return true;
        }
    }
    return false;
}

// Walks the rows after nFrom in the direction given, round the ends, until matches(row)
// or back at nFrom; progress is told and a cancel looked at every so many rows.
template <class Matches>
FoundRow Walk(RowOrder order, int nFrom, bool bForward, WorkProgress* pProgress, Matches matches) {
    FoundRow found;
    const int64_t n = static_cast<int64_t>(order.size());
    if (n == 0) {
        return found;
    }
    constexpr int64_t kRowsPerStep = 1 << 16;
    int64_t nRow = nFrom < 0 ? (bForward ? -1 : n) : nFrom;
    for (int64_t nSeen = 0; nSeen < n; ++nSeen) {
        nRow += bForward ? 1 : -1;
        if (nRow >= n || nRow < 0) {
            nRow = bForward ? 0 : n - 1;
            // Starting before the first row (after the last) is no wrap.
            found.bWrapped = found.bWrapped || nFrom >= 0;
        }
        if (matches(order[static_cast<size_t>(nRow)])) {
            found.nRow = static_cast<int>(nRow);
            return found;
        }
        if (pProgress != nullptr && (nSeen + 1) % kRowsPerStep == 0) {
            pProgress->SetDone(static_cast<double>(nSeen) / static_cast<double>(n));
            if (pProgress->Cancelled()) {
                found.bCancelled = true;
                found.bWrapped = false;
                return found;
            }
        }
    }
    found.bWrapped = false;
    return found;
}

}  // namespace

std::optional<uint32_t> FirstSecondAtOrAfter(const char* pszTyped) {
    char szText[LogRowTexts::kTextSize];
    DateTextOf(UINT32_MAX, szText);
    if (std::strcmp(szText, pszTyped) < 0) {
        return std::nullopt;
    }
    // The texts of 1970 to 2106 have one shape of digits: they grow with the seconds.
    uint32_t nLow = 0;
    uint32_t nHigh = UINT32_MAX;
    while (nLow < nHigh) {
        const uint32_t nMiddle = nLow + (nHigh - nLow) / 2;
        DateTextOf(nMiddle, szText);
        if (std::strcmp(szText, pszTyped) < 0) {
            nLow = nMiddle + 1;
        } else {
            nHigh = nMiddle;
        }
    }
    return nLow;
}

TimeRow FindRowOfTime(const LogTable& table, RowOrder order, const char* pszTyped) {
    TimeRow result;
    if (order.empty()) {
        return result;
    }
    const std::optional<uint32_t> nFirst = FirstSecondAtOrAfter(pszTyped);
    // One pass over the rows: the earliest time at or after the typed one, else the latest.
    bool bFound = false;
    uint32_t nBest = 0;
    uint32_t nLatest = 0;
    int nLatestRow = -1;
    for (size_t nRow = 0; nRow < order.size(); ++nRow) {
        const uint32_t nSeconds = table.CalendarSeconds(order[nRow]);
        if (nFirst && nSeconds >= *nFirst && (!bFound || nSeconds < nBest)) {
            bFound = true;
            nBest = nSeconds;
            result.nRow = static_cast<int>(nRow);
        }
        if (nLatestRow < 0 || nSeconds > nLatest) {
            nLatest = nSeconds;
            nLatestRow = static_cast<int>(nRow);
        }
    }
    if (!bFound) {
        result.nRow = nLatestRow;
        result.bNoneAfter = true;
    }
    return result;
}

FoundRow FindRowWithText(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                         const char* pszText, int nColumn, WorkProgress* pProgress) {
    const size_t nWanted = std::strlen(pszText);
    if (nWanted == 0) {
        return {};
    }
    LogRowTexts row;
    return Walk(order, nFrom, bForward, pProgress, [&](uint32_t nRecord) {
        table.FormatRow(nRecord, row);
        if (nColumn >= 0 && nColumn < kLogColumnCount) {
            return Holds(row.szTexts[nColumn], pszText, nWanted);
        }
        for (const char* psz : row.pszTexts) {
            if (Holds(psz, pszText, nWanted)) {
                return true;
            }
        }
        return false;
    });
}

FoundRow FindMarkedRow(const LogTable& table, RowOrder order, int nFrom, bool bForward,
                       WorkProgress* pProgress) {
    return Walk(order, nFrom, bForward, pProgress,
                [&](uint32_t nRecord) { return table.Mark(nRecord); });
}
