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

void AggregateSpans(const std::vector<ColumnSpan>& spans, const float* values,
                    std::vector<ColumnPoint>& out) {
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
        float low = std::numeric_limits<float>::infinity();
        float high = -low;
        for (size_t i = head; i <= tail; ++i) {
            // NaN compares false and the infinities are kept out, so only finite values win.
            const float v = values[i];
            low = v < low && v > -std::numeric_limits<float>::infinity() ? v : low;
            high = v > high && v < std::numeric_limits<float>::infinity() ? v : high;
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

void AggregateM4(const uint32_t* times, const float* values, size_t first, size_t end,
                 const ColumnScale& scale, std::vector<ColumnPoint>& out) {
    std::vector<ColumnSpan> spans;
    SplitIntoColumns(times, first, end, scale, spans);
    AggregateSpans(spans, values, out);
}
