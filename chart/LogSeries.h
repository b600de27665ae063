// A data log as the chart reads it: the records of a LogTable in time order, read through
// the table, with the gaps that break its lines and the records the listing marks with "X".
// No Qt here; the chart reads it.
//
//   kept beside the table                                         bytes per record
//   moved   where each record out of its place lies: position     8 for each such record
//           and file index, with an index per 256 positions       0.016
//   rows    instead, when more than one record in 16 is out of
//           place: the file index of every position               4
//   blocks  low and high of every 64 records, per series          0.125 (0.5 for summaries)
//   flags   per status flag (AL not zero, Q, P) that any record has:  0.06 each
//           the records flagged before every 64 positions
//   breaks, marks: positions, ascending, one entry per gap or marked record
//
// A file in time order keeps neither moved nor rows. Times and values are never copied:
// position p reads record fileIndex(p) of the table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "chart/HugePageAllocator.h"
#include "chart/M4.h"
#include "datalog/LogTable.h"

// The status flags the chart shows on rows of their own.
enum class LogFlag { Alarm, Quality, P };  // AL not zero, Q set, P set
inline constexpr int kLogFlagCount = 3;

class LogSeries final {
public:
    // The table's records in time order, the table kept alive as long as the series is.
    // Null when table is, or when there is no memory for the series.
    static std::shared_ptr<const LogSeries> make(std::shared_ptr<const LogTable> table);

    LogSeries(const LogSeries&) = delete;
    LogSeries& operator=(const LogSeries&) = delete;

    const std::shared_ptr<const LogTable>& table() const { return m_table; }
    LogKind kind() const { return m_table->Kind(); }
    bool isSummary() const { return kind() != LogKind::Sample; }
    size_t size() const { return m_table->Count(); }

    // Index in the file of the record at position p in time order.
    uint32_t fileIndex(size_t p) const {
        if (!m_rows.empty()) {
            return m_rows[p];
        }
        return m_moved.empty() ? static_cast<uint32_t>(p) : movedFileIndex(p);
    }
    // The position of the record at file index i, which must be below size().
    size_t positionOf(uint32_t i) const;
    // Whether the file is in time order already, so that positions are file indices.
    bool inFileOrder() const { return m_rows.empty() && m_moved.empty(); }
    // Seconds of the "Date time" calendar, ascending with p.
    uint32_t time(size_t p) const { return m_table->CalendarSeconds(fileIndex(p)); }
    float value(size_t p, LogValue value) const { return m_table->Value(fileIndex(p), value); }

    // Positions: i in breaks, a gap lies between i and i + 1; marks, records marked "X".
    std::span<const uint32_t> breaks() const { return m_breaks; }
    std::span<const uint32_t> marks() const { return m_marks; }
    // Whether any record has a status flag, and how many of the positions [begin, end) do:
    // a few records read at either end, whole blocks counted in one step.
    bool hasFlag(LogFlag flag) const { return !m_flagsBefore[static_cast<int>(flag)].empty(); }
    size_t countFlagged(LogFlag flag, size_t begin, size_t end) const;
    bool isFlagged(LogFlag flag, size_t p) const;

    // Built over values(value); for the summary kinds' four values and the sample's last.
    const BlockExtremes& blocks(LogValue value) const { return m_blocks[static_cast<int>(value)]; }

    // Times and values by position, for the aggregation and the searches of M4.h.
    struct Times {
        const LogSeries* series;
        uint32_t operator[](size_t p) const { return series->time(p); }
    };
    struct Values {
        const LogSeries* series;
        LogValue value;
        float operator[](size_t p) const { return series->value(p, value); }
    };
    Times times() const { return {this}; }
    Values values(LogValue value) const { return {this, value}; }

private:
    explicit LogSeries(std::shared_ptr<const LogTable> table) : m_table(std::move(table)) {}
    struct Moved {
        uint32_t position;
        uint32_t fileIndex;
    };
    static constexpr size_t kStretch = 256;

    class Scanner;

    // The work of Make, which may throw std::bad_alloc: the order, then marks, breaks and
    // blocks.
    void orderAndScan();
    bool orderNearlySorted(Scanner& scanner);
    uint32_t movedFileIndex(size_t p) const;

    std::shared_ptr<const LogTable> m_table;
    std::vector<Moved> m_moved;         // ascending positions; empty when rows are kept
    std::vector<uint32_t> m_movedFrom;  // first of moved at or after each stretch, and the end
    HugeVector<uint32_t> m_rows;        // empty unless many records are out of place
    std::vector<uint32_t> m_breaks;
    std::vector<uint32_t> m_marks;
    BlockExtremes m_blocks[kLogValueCount];
    // Of each flag: the records flagged before position 64 k, for every k up to the last
    // whole block, then all of them; empty when no record has the flag.
    std::vector<uint32_t> m_flagsBefore[kLogFlagCount];
};

// Gaps in ascending calendar times: for summary logs any missing period, for sample logs a
// step more than ten times the median step (steps of zero, repeated times, left out).
std::vector<uint32_t> findGaps(LogKind kind, std::span<const uint32_t> times);
