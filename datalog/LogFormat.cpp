/*
 * Converts log records between packed little-endian bytes and structs, and log times into calendar
 * dates. Decoders and encoders share the same bytewise helpers, so neither buffer alignment nor
 * the host's integer byte order matters. No length is checked: the caller must supply a whole
 * record's bytes. Date conversion reads two file-level variables that InitTimeBase computes again,
 * and PeriodRemainder works on the resulting date alone.
 */
#include "datalog/LogFormat.h"

#include <bit>
#include <cstring>

#include "platform/os/Time.h"

namespace {

constexpr int32_t kTimeOffsetSeconds = 28800;
constexpr uint64_t kTicksPerSecond = 10'000'000;
constexpr uint64_t kUnixEpochFileTime = 116'444'736'000'000'000;

uint64_t g_epoch = kUnixEpochFileTime;
int32_t g_timeOffset = kTimeOffsetSeconds;

uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

float ReadFloat(const uint8_t* p) {
    // Reinterprets the bits instead of converting the number: bytes 00 00 80 3F form 0x3F800000,
    // which is 1.0f.
    return std::bit_cast<float>(ReadU32(p));
}

void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void WriteFloat(uint8_t* p, float v) {
    WriteU32(p, std::bit_cast<uint32_t>(v));
}

}  // namespace

std::optional<LogKind> LogKindFromLetter(char chLetter) {
    switch (chLetter) {
        case 'X':
            return LogKind::Sample;
        case 'M':
            return LogKind::Minute;
        case 'H':
            return LogKind::Hour;
        case 'D':
            return LogKind::Day;
        default:
            return std::nullopt;
    }
}

int RecordSize(LogKind kind) {
    // Indexed by the enum's value, so the entries must stay in the order Sample, Minute, Hour,
    // Day; the letters in LogKindLetter depend on the same order.
    static constexpr int kSizes[] = {kSampleRecordSize, kSummaryRecordSize, kSummaryRecordSize,
                                     kSummaryRecordSize};
    return kSizes[static_cast<int>(kind)];
}

char LogKindLetter(LogKind kind) {
    return "XMHD"[static_cast<int>(kind)];
}

SampleRecord DecodeSampleRecord(const uint8_t* p) {
    // The braces fill the struct by position: reordering its fields would put values in the wrong
    // members.
    return {static_cast<int32_t>(ReadU32(p)), ReadU16(p + 4), ReadFloat(p + 6)};
}

SummaryRecord DecodeSummaryRecord(const uint8_t* p) {
    return {static_cast<int32_t>(ReadU32(p)),
            ReadU16(p + 4),
            ReadFloat(p + 6),
            ReadFloat(p + 10),
            ReadFloat(p + 14),
            ReadFloat(p + 18)};
}

void EncodeSampleRecord(const SampleRecord& r, uint8_t* p) {
    WriteU32(p, static_cast<uint32_t>(r.Time));
    WriteU16(p + 4, r.Status);
    WriteFloat(p + 6, r.LastValue);
}

void EncodeSummaryRecord(const SummaryRecord& r, uint8_t* p) {
    WriteU32(p, static_cast<uint32_t>(r.Time));
    WriteU16(p + 4, r.Status);
    WriteFloat(p + 6, r.LastValue);
    WriteFloat(p + 10, r.MaxValue);
    WriteFloat(p + 14, r.MinValue);
    WriteFloat(p + 18, r.AvgValue);
}

void InitTimeBase() {
    SYSTEMTIME st{};
    st.wYear = 1970;
    st.wMonth = 1;
    st.wDay = 1;
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    // A FILETIME holds its 64-bit tick count in two halves; the high one is widened before the
    // shift so that no bits are lost.
    g_epoch = static_cast<uint64_t>(ft.dwHighDateTime) << 32 | ft.dwLowDateTime;
    g_timeOffset = kTimeOffsetSeconds;
}

void LogTimeToCalendar(int32_t nTime, SYSTEMTIME& st) {
    // Wrap in 32 bits, then widen without sign: the 2^32 log times cover 1970 to 2106.
    const uint32_t d = static_cast<uint32_t>(nTime) - static_cast<uint32_t>(g_timeOffset);
    // Widening d before multiplying matters: even one day, 86400 * 10,000,000 ticks, exceeds 32
    // bits. The largest d gives about 4.3e16 ticks, so the sum stays well within 64 bits.
    const uint64_t ticks = g_epoch + static_cast<uint64_t>(d) * kTicksPerSecond;
    const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    FileTimeToSystemTime(&ft, &st);
}

unsigned PeriodRemainder(LogKind kind, const SYSTEMTIME& st) {
    switch (kind) {
        case LogKind::Minute:
            return st.wSecond;
        case LogKind::Hour:
            // For 13:05:07 this gives 5 * 60 + 7 = 307, and the Day case gives 13 * 3600 + 307 =
            // 47107.
            return st.wMinute * 60u + st.wSecond;
        case LogKind::Day:
            return st.wHour * 3600u + st.wMinute * 60u + st.wSecond;
        case LogKind::Sample:
            break;
    }
    return 0;
}
