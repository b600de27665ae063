// Data logs: files of fixed-size little-endian records, nothing else.
//
//   Sample record (kind X, 10 bytes)      Summary record (kinds M, H, D, 22 bytes)
//   +0  int32   Time                      +0  int32   Time
//   +4  uint16  Status                    +4  uint16  Status
//   +6  float32 LastValue                 +6  float32 LastValue
//                                         +10 float32 MaxValue
//                                         +14 float32 MinValue
//                                         +18 float32 AvgValue
//
//   Status: bits 0-8 AL, bit 9 Q, bit 10 P, bits 11-15 unused.
//
// Fields lie at unaligned offsets and are always decoded byte by byte.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/os/Types.h"

enum class LogKind : int { Sample = 0, Minute = 1, Hour = 2, Day = 3 };

inline constexpr int kSampleRecordSize = 10;
inline constexpr int kSummaryRecordSize = 22;
inline constexpr int kMaxRecordSize = kSummaryRecordSize;

// 'X', 'M', 'H' and 'D' name the kinds; every other byte, lower case included, names none.
std::optional<LogKind> LogKindFromLetter(char chLetter);
int RecordSize(LogKind kind);
char LogKindLetter(LogKind kind);

struct SampleRecord {
    int32_t Time;
    uint16_t Status;
    float LastValue;
};

struct SummaryRecord {
    int32_t Time;
    uint16_t Status;
    float LastValue;
    float MaxValue;
    float MinValue;
    float AvgValue;
};

SampleRecord DecodeSampleRecord(const uint8_t* pRecord);
SummaryRecord DecodeSummaryRecord(const uint8_t* pRecord);
void EncodeSampleRecord(const SampleRecord& record, uint8_t* pRecord);
void EncodeSummaryRecord(const SummaryRecord& record, uint8_t* pRecord);

// The log time is the first field of both layouts. Inline, byte by byte, as the repair
// and the sorts read it once per record: the compiler makes each one load or store.
inline int32_t ReadLogTime(const uint8_t* pRecord) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(pRecord[0]) | static_cast<uint32_t>(pRecord[1]) << 8 |
        static_cast<uint32_t>(pRecord[2]) << 16 | static_cast<uint32_t>(pRecord[3]) << 24);
}
inline void WriteLogTime(uint8_t* pRecord, int32_t nTime) {
    const auto v = static_cast<uint32_t>(nTime);
    pRecord[0] = static_cast<uint8_t>(v);
    pRecord[1] = static_cast<uint8_t>(v >> 8);
    pRecord[2] = static_cast<uint8_t>(v >> 16);
    pRecord[3] = static_cast<uint8_t>(v >> 24);
}

inline unsigned AL(uint16_t wStatus) {
    return wStatus & 0x01FFu;
}
inline unsigned Q(uint16_t wStatus) {
    return (wStatus >> 9) & 1u;
}
inline unsigned P(uint16_t wStatus) {
    return (wStatus >> 10) & 1u;
}

// The epoch (1970-01-01 00:00:00 as a file time) and the time offset of 28800 seconds.
// They start out set, so conversions give the same results before the first call.
void InitTimeBase();

// Log time t means 1970-01-01 00:00:00 plus (uint32)(t - 28800) seconds: times below the
// offset wrap to the far end of the range (log time 0 is 2106-02-06 22:28:16).
void LogTimeToCalendar(int32_t nTime, SYSTEMTIME& st);

// Seconds past the start of the minute, hour or day that the converted time lies in;
// 0 for sample logs, which have no period.
unsigned PeriodRemainder(LogKind kind, const SYSTEMTIME& st);

// 60, 3600 or 86400 for the summary kinds; 0 for sample logs, which have no period.
constexpr uint32_t PeriodSeconds(LogKind kind) {
    switch (kind) {
        case LogKind::Minute:
            return 60;
        case LogKind::Hour:
            return 3600;
        case LogKind::Day:
            return 86400;
        case LogKind::Sample:
            break;
    }
    return 0;
}
