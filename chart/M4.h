// M4 aggregation (Jugel et al., VLDB 2014): of the records that fall into one pixel column,
// the first, the lowest, the highest and the last are enough to draw the line through all
// of them, pixel for pixel, when every point is drawn at its column.
//
// Times and values are anything indexed by record position (a plain array, or the chart's
// reads through a log table): times[i] gives calendar seconds, ascending; values[i] a float.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ranges>
#include <vector>

struct ColumnPoint {
    double column;  // pixel column, counted from the left edge of the plot; may lie outside
    float value;
};

// Which pixel column a time falls into, for the visible times [from, to) over width columns.
struct ColumnScale {
    double from = 0;
    double to = 1;
    int width = 1;

    double columnOf(double time) const { return floorOf((time - from) * (width / (to - from))); }

private:
    static double floorOf(double x);
};

// The records [begin, end) that fall into one column.
struct ColumnSpan {
    double column;
    size_t begin;
    size_t end;
};

// The first position in [first, end) where before(position) no longer holds, before
// holding for all positions ahead of it and none after: a binary search.
template <class Before>
size_t partitionPoint(size_t first, size_t end, Before before) {
    const auto positions = std::views::iota(first, end);
    return first +
           static_cast<size_t>(std::ranges::partition_point(positions, before) - positions.begin());
}

// The first position in [first, end) whose time is at or after time, or after it.
template <class Times>
size_t firstAtOrAfter(const Times& times, size_t first, size_t end, double time) {
    return partitionPoint(first, end, [&](size_t i) { return times[i] < time; });
}
template <class Times>
size_t firstAfter(const Times& times, size_t first, size_t end, double time) {
    return partitionPoint(first, end, [&](size_t i) { return times[i] <= time; });
}

// Splits records [first, end) (times ascending) into the columns they fall into: one binary
// search per column, so the cost does not grow with the records.
template <class Times>
void splitIntoColumns(const Times& times, size_t first, size_t end, const ColumnScale& scale,
                      std::vector<ColumnSpan>& spans) {
    spans.clear();
    size_t i = first;
    while (i < end) {
        const double column = scale.columnOf(times[i]);
        // columnOf never falls as the time rises, so the column's end is a partition point.
        const size_t next =
            partitionPoint(i, end, [&](size_t k) { return scale.columnOf(times[k]) <= column; });
        spans.push_back({column, i, next});
        i = next;
    }
}

// Widens [low, high] to v when v is finite. NaN compares false and the infinities are kept
// out, so only finite values win. Selects, not branches: the values of a log rise and fall
// too unpredictably for a branch.
inline void widenToFinite(float v, float& low, float& high) {
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    const bool finite = v > -kInfinity && v < kInfinity;
    const float up = finite ? v : -kInfinity;
    const float down = finite ? v : kInfinity;
    high = up > high ? up : high;
    low = down < low ? down : low;
}

// The lowest and highest finite value of each whole block of kBlock records (a last,
// partial block has none), so that a column spanning many blocks is aggregated without
// reading each of its records: half a byte per record for each series.
struct BlockExtremes {
    static constexpr size_t kBlock = 64;
    std::vector<float> low;
    std::vector<float> high;
};

// Appends first, min, max and last of values over each span: at most four points per column.
// Values that are not finite cannot be drawn and are left out. blocks, when given, must
// have been built over values.
template <class Values>
void aggregateSpans(const std::vector<ColumnSpan>& spans, const Values& values,
                    std::vector<ColumnPoint>& out, const BlockExtremes* blocks = nullptr) {
    constexpr size_t K = BlockExtremes::kBlock;
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    for (const ColumnSpan& span : spans) {
        size_t head = span.begin;
        while (head < span.end && !std::isfinite(values[head])) {
            ++head;
        }
        if (head == span.end) {
            continue;
        }
        size_t tail = span.end - 1;
        while (!std::isfinite(values[tail])) {
            --tail;
        }
        float low = kInfinity;
        float high = -kInfinity;
        size_t i = head;
        if (blocks && tail + 1 - head >= 2 * K) {
            const size_t firstBlock = (head + K - 1) / K;
            const size_t endBlock = std::min((tail + 1) / K, blocks->low.size());
            for (; i < firstBlock * K; ++i) {
                widenToFinite(values[i], low, high);
            }
            for (size_t b = firstBlock; b < endBlock; ++b) {
                low = std::min(low, blocks->low[b]);
                high = std::max(high, blocks->high[b]);
            }
            i = std::max(endBlock * K, head);
        }
        for (; i <= tail; ++i) {
            widenToFinite(values[i], low, high);
        }
        // Within one column every segment is vertical, so the order of min and max does not
        // change a pixel; first and last keep the segments to the neighbouring columns.
        out.push_back({span.column, values[head]});
        if (tail != head) {
            out.push_back({span.column, low});
            out.push_back({span.column, high});
            out.push_back({span.column, values[tail]});
        }
    }
}

// Both steps for records [first, end) of one unbroken run.
template <class Times, class Values>
void aggregateM4(const Times& times, const Values& values, size_t first, size_t end,
                 const ColumnScale& scale, std::vector<ColumnPoint>& out) {
    std::vector<ColumnSpan> spans;
    splitIntoColumns(times, first, end, scale, spans);
    aggregateSpans(spans, values, out);
}
