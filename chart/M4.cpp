#include "chart/M4.h"

#include <algorithm>
#include <cmath>
#include <limits>

double ColumnScale::Floor(double x) {
    return std::floor(x);
}

void SplitIntoColumns(const uint32_t* times, size_t first, size_t end, const ColumnScale& scale,
                      std::vector<ColumnSpan>& spans) {
    spans.clear();
    size_t i = first;
    while (i < end) {
        const double column = scale.ColumnOf(times[i]);
        // ColumnOf never falls as the time rises, so the column's end is a partition point.
        const size_t next = static_cast<size_t>(
            std::partition_point(times + i, times + end,
                                 [&](uint32_t t) { return scale.ColumnOf(t) <= column; }) -
            times);
        spans.push_back({column, i, next});
        i = next;
    }
}

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// NaN compares false and the infinities are kept out, so only finite values win. Selects,
// not branches: the values of a log rise and fall too unpredictably for a branch.
void Extend(const float* values, size_t begin, size_t end, float& low, float& high) {
    float lowest = low;
    float highest = high;
    for (size_t i = begin; i < end; ++i) {
        const float v = values[i];
        const bool finite = v > -kInfinity && v < kInfinity;
        const float up = finite ? v : -kInfinity;
        const float down = finite ? v : kInfinity;
        highest = up > highest ? up : highest;
        lowest = down < lowest ? down : lowest;
    }
    low = lowest;
    high = highest;
}

}  // namespace

void BlockExtremes::Build(const float* values, size_t n) {
    const size_t blocks = n / kBlock;  // a last, partial block is always read record by record
    low.resize(blocks);
    high.resize(blocks);
    // Lane by lane, without a branch on the values: the compiler turns each lane into one
    // vector min and max, where the loop above costs a mispredicted branch a record.
    constexpr size_t kLanes = 8;
    for (size_t b = 0; b < blocks; ++b) {
        const float* block = values + b * kBlock;
        float lows[kLanes];
        float highs[kLanes];
        std::fill(lows, lows + kLanes, kInfinity);
        std::fill(highs, highs + kLanes, -kInfinity);
        for (size_t i = 0; i < kBlock; i += kLanes) {
            for (size_t k = 0; k < kLanes; ++k) {
                const float v = block[i + k];
                const bool finite = v > -kInfinity && v < kInfinity;  // false for NaN too
                const float up = finite ? v : -kInfinity;
                const float down = finite ? v : kInfinity;
                highs[k] = up > highs[k] ? up : highs[k];
                lows[k] = down < lows[k] ? down : lows[k];
            }
        }
        low[b] = *std::min_element(lows, lows + kLanes);
        high[b] = *std::max_element(highs, highs + kLanes);
    }
}

void AggregateSpans(const std::vector<ColumnSpan>& spans, const float* values,
                    std::vector<ColumnPoint>& out, const BlockExtremes* blocks) {
    constexpr size_t K = BlockExtremes::kBlock;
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
            Extend(values, head, firstBlock * K, low, high);
            for (size_t b = firstBlock; b < endBlock; ++b) {
                low = std::min(low, blocks->low[b]);
                high = std::max(high, blocks->high[b]);
            }
            i = std::max(endBlock * K, head);
        }
        Extend(values, i, tail + 1, low, high);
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

void AggregateM4(const uint32_t* times, const float* values, size_t first, size_t end,
                 const ColumnScale& scale, std::vector<ColumnPoint>& out) {
    std::vector<ColumnSpan> spans;
    SplitIntoColumns(times, first, end, scale, spans);
    AggregateSpans(spans, values, out);
}
