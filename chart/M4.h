// M4 aggregation (Jugel et al., VLDB 2014): of the records that fall into one pixel column,
// the first, the lowest, the highest and the last are enough to draw the line through all
// of them, pixel for pixel, when every point is drawn at its column.
#pragma once

#include <cstddef>
#include <cstdint>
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

    double ColumnOf(double time) const { return Floor((time - from) * (width / (to - from))); }

private:
    static double Floor(double x);
};

// The records [begin, end) that fall into one column.
struct ColumnSpan {
    double column;
    size_t begin;
    size_t end;
};

// Splits records [first, end) (times ascending) into the columns they fall into: one binary
// search per column, so the cost does not grow with the records.
void SplitIntoColumns(const uint32_t* times, size_t first, size_t end, const ColumnScale& scale,
                      std::vector<ColumnSpan>& spans);

// The lowest and highest finite value of each block of kBlock records, so that a column
// spanning many blocks is aggregated without reading each of its records: one pass to
// build, half a byte per record for each series.
struct BlockExtremes {
    static constexpr size_t kBlock = 64;
    std::vector<float> low;
    std::vector<float> high;

    void Build(const float* values, size_t n);
};

// Appends first, min, max and last of values over each span: at most four points per column.
// Values that are not finite cannot be drawn and are left out. blocks, when given, must
// have been built over values.
void AggregateSpans(const std::vector<ColumnSpan>& spans, const float* values,
                    std::vector<ColumnPoint>& out, const BlockExtremes* blocks = nullptr);

// Both steps for records [first, end) of one unbroken run.
void AggregateM4(const uint32_t* times, const float* values, size_t first, size_t end,
                 const ColumnScale& scale, std::vector<ColumnPoint>& out);
