// A data log as numbers for charting: its records ordered by time, with the gaps that break
// its lines and the records the listing marks with "X". No Qt here; the chart reads it.
//
//   per record, in time order          bytes
//   times   calendar seconds (uint32)   4
//   last, max, min, avg (float)        16   (sample logs: last only)
//   rows    index in the file          4    only when the file is not in time order
//   breaks, marks: positions, ascending, one entry per gap or marked record
//   block extremes: low and high of every 64 records, per series   0.5
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "chart/HugePageAllocator.h"
#include "chart/M4.h"
#include "datalog/LogFormat.h"

struct LogSeries {
    LogKind kind = LogKind::Sample;
    HugeVector<uint32_t> times;  // seconds of the "Date time" calendar, ascending
    HugeVector<float> last;
    HugeVector<float> max;  // empty for sample logs, as are min and avg
    HugeVector<float> min;
    HugeVector<float> avg;
    HugeVector<uint32_t> rows;     // file index of each record; empty when that is its position
    std::vector<uint32_t> breaks;  // i: a gap lies between records i and i + 1
    std::vector<uint32_t> marks;   // positions of records whose status text ends in "X"
    BlockExtremes lastBlocks, maxBlocks, minBlocks, avgBlocks;  // for the aggregation

    size_t size() const { return times.size(); }
    bool IsSummary() const { return kind != LogKind::Sample; }
    uint32_t FileIndex(size_t i) const { return rows.empty() ? static_cast<uint32_t>(i) : rows[i]; }
};

enum class SeriesLoad {
    Loaded,
    NoKind,      // the path names no kind, as the listing reads it
    OpenFailed,  // see error
    ReadFailed,  // see error
    TooLarge,    // more records than a 32-bit index holds
    NoMemory,
};

struct SeriesLoadResult {
    SeriesLoad status = SeriesLoad::NoKind;
    int error = 0;  // errno of an open or read failure
};

// Reads the log at path (kind as the listing takes it) into series. The file is read in
// pieces, so its bytes are never held whole beside the numbers.
SeriesLoadResult LoadLogSeries(const char* path, LogSeries& series);

// Fills series from records in file order, as LoadLogSeries does after its read; for tests.
void BuildLogSeries(LogKind kind, std::span<const uint8_t> records, LogSeries& series);

// Gaps in ascending calendar times: for summary logs any missing period, for sample logs a
// step more than ten times the median step (steps of zero, repeated times, left out).
std::vector<uint32_t> FindGaps(LogKind kind, std::span<const uint32_t> times);
