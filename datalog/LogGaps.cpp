/*
 * Counts the empty periods between a summary log's earliest and latest records and words the
 * result as text. Each time is rounded down to its period's start, the starts are sorted, and
 * every step wider than one period adds to the count. The records themselves are only read;
 * sorting happens in a separate vector of four bytes per record.
 */
#include "datalog/LogGaps.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "datalog/LogColumns.h"

PeriodGaps CountMissingPeriods(LogKind kind, const uint8_t* pRecords, size_t nRecords) {
    PeriodGaps gaps;
    const uint32_t period = PeriodSeconds(kind);
    if (period == 0 || nRecords == 0) {
        return gaps;
    }
    // The calendar starts on a day boundary, so a period's start is a multiple of its length.
    std::vector<uint32_t> starts(nRecords);
    const size_t size = static_cast<size_t>(RecordSize(kind));
    for (size_t i = 0; i < nRecords; ++i) {
        const uint32_t t = LogCalendarSeconds(ReadLogTime(pRecords + i * size));
        starts[i] = t - t % period;
    }
    // Logs already in time order skip the sort.
    if (!std::is_sorted(starts.begin(), starts.end())) {
        std::sort(starts.begin(), starts.end());
    }
    uint32_t longest = 0;
    for (size_t i = 1; i < nRecords; ++i) {
        const uint32_t step = starts[i] - starts[i - 1];
        // A step of 0 means two records share a period, and a step of one period means neighbours;
        // neither leaves a gap.
        if (step <= period) {
            continue;
        }
        // With minute starts 0 and 240 the step is 240, so 240 / 60 - 1 = 3 are missing, and the
        // gap runs from 60 to 240.
        gaps.nMissing += step / period - 1;
        if (step > longest) {
            longest = step;
            gaps.nLongestFrom = starts[i - 1] + period;
            gaps.nLongestTo = starts[i];
        }
    }
    return gaps;
}

namespace {

void FormatCalendar(uint32_t nSeconds, char* pszText) {
    SYSTEMTIME st{};
    LogTimeToCalendar(LogTimeOfCalendarSeconds(nSeconds), st);
    FormatLogDate(st, pszText);
}

}  // namespace

void FormatPeriodGaps(LogKind kind, const PeriodGaps& gaps, char* pszText, size_t nSize) {
    const char* pszUnit = kind == LogKind::Day ? "day" : kind == LogKind::Hour ? "hour" : "minute";
    const int n =
        std::snprintf(pszText, nSize, "%lld missing %s%s", static_cast<long long>(gaps.nMissing),
                      pszUnit, gaps.nMissing == 1 ? "" : "s");
    // Stops when there is no gap to describe or the first part already filled the buffer; past
    // this point nSize - n is at least 1.
    if (gaps.nMissing == 0 || n < 0 || static_cast<size_t>(n) >= nSize) {
        return;
    }
    char szFrom[LogRowTexts::kTextSize];
    char szTo[LogRowTexts::kTextSize];
    FormatCalendar(gaps.nLongestFrom, szFrom);
    FormatCalendar(gaps.nLongestTo, szTo);
    std::snprintf(pszText + n, nSize - static_cast<size_t>(n), "; longest gap from %s to %s",
                  szFrom, szTo);
}
