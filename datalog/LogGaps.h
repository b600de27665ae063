// Missing periods of a summary log: the minutes, hours or days between its first and its
// last record that no record occupies once every time is moved back to its period's start.
#pragma once

#include <cstddef>
#include <cstdint>

#include "datalog/LogFormat.h"
#include "platform/os/Types.h"

// Seconds since 1970-01-01 00:00:00 of the calendar that "Date time" shows for a log time.
// Unlike the log time this runs on without a jump across 2038; it wraps only at log time 0.
inline uint32_t LogCalendarSeconds(int32_t nTime) {
    return static_cast<uint32_t>(nTime) - 28800u;
}
inline int32_t LogTimeOfCalendarSeconds(uint32_t nSeconds) {
    return static_cast<int32_t>(nSeconds + 28800u);
}

struct PeriodGaps {
    int64_t nMissing = 0;  // period starts that no record would occupy
    // The longest run of missing periods (the earliest of equal ones), in calendar seconds:
    // from the start of its first missing period to the start of the next occupied one.
    // Both 0 when nothing is missing.
    uint32_t nLongestFrom = 0;
    uint32_t nLongestTo = 0;
};

// Counts over the records at pRecords (nRecords of the kind's size, in any order).
// Sample logs have no period and give no missing ones.
PeriodGaps CountMissingPeriods(LogKind kind, const uint8_t* pRecords, size_t nRecords);

// "1 missing minute", "9 missing hours; longest gap from DATE to DATE", dates as the
// "Date time" column writes them. Writes at most nSize bytes, the terminator included.
void FormatPeriodGaps(LogKind kind, const PeriodGaps& gaps, char* pszText, size_t nSize);
