// The seven columns in which every listing of a log shows a record (the window's list, its
// copy and export, the chart's export, the companion's list): their headings, and the texts
// of one record in them.
#pragma once

#include <cstdint>

#include "datalog/LogFormat.h"
#include "platform/os/Types.h"

inline constexpr int kLogColumnCount = 7;

// In column order.
inline constexpr const char* kLogColumnHeadings[kLogColumnCount] = {
    "TimeT", "Date time", "AL Q P E", "Last Value", "Max Value", "Min Value", "Avg Value",
};

// The texts of one record. The longest is a value text of the largest float: 43 bytes.
struct LogRowTexts {
    static constexpr int kTextSize = 48;
    char szTexts[kLogColumnCount][kTextSize];
    const char* pszTexts[kLogColumnCount];

    LogRowTexts();
    LogRowTexts(const LogRowTexts&) = delete;
    LogRowTexts& operator=(const LogRowTexts&) = delete;
};

// The "Date time" text of a calendar time, into psz of at least LogRowTexts::kTextSize bytes.
void FormatLogDate(const SYSTEMTIME& st, char* psz);

// Fills the seven texts of the record at pRecord. bSampleMark is the E mark of a sample
// record (its time equals the next record's); summary records get theirs from their own time.
void FormatLogRow(LogKind kind, const uint8_t* pRecord, bool bSampleMark, LogRowTexts& row);
