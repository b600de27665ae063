// Small logs in a temporary directory, for the datalog tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "datalog/LogFormat.h"
#include "tests/common/TempFiles.h"

// The offset is taken before the buffer grows and the pointer after it, because resize may move
// the storage.
inline void AppendSample(Bytes& log, int32_t time, uint16_t status = 0, float last = 0.0f) {
    const size_t at = log.size();
    log.resize(at + kSampleRecordSize);
    EncodeSampleRecord({time, status, last}, log.data() + at);
}

inline void AppendSummary(Bytes& log, int32_t time, uint16_t status = 0, float last = 0.0f,
                          float max = 0.0f, float min = 0.0f, float avg = 0.0f) {
    const size_t at = log.size();
    log.resize(at + kSummaryRecordSize);
    EncodeSummaryRecord({time, status, last, max, min, avg}, log.data() + at);
}

// Stops at the last whole record, so a tail gives no time: 25 bytes of samples give two times.
inline std::vector<int32_t> TimesOf(const Bytes& log, LogKind kind) {
    std::vector<int32_t> times;
    const size_t size = static_cast<size_t>(RecordSize(kind));
    for (size_t at = 0; at + size <= log.size(); at += size) {
        times.push_back(ReadLogTime(log.data() + at));
    }
    return times;
}

// Log time of a calendar time in 1970 to 2038, where log time = Unix time + 28800.
inline int32_t LogTimeOf(int year, int month, int day, int hour, int minute, int second) {
    // Years are counted from March, which puts the leap day last. For 1970-01-01 00:00:00, y is
    // 1969, era 4, yoe 369, doy 306 and doe 135080, so days is 584388 + 135080 - 719468 = 0 and
    // the result 28800.
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    // The sum is 64-bit until the cast; from 2038-01-18 19:14:08 on, the result wraps to negative
    // log times.
    return static_cast<int32_t>(days * 86400 + hour * 3600 + minute * 60 + second + 28800);
}
