#include "chart/LogSeries.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <new>
#include <numeric>

#include "datalog/RadixSort.h"
#include "platform/os/Memory.h"

namespace {

// How far back a record may go among the recent positions, and how many records in a log
// may be out of place, for only those records to be kept.
constexpr size_t kWindow = 1024;
constexpr size_t kMovedShare = 16;  // one record in 16

// How many positions ahead the records of a disordered file are asked for.
constexpr size_t kReadAhead = 16;

// How many positions the insertion sort may move records by, in all, per record: a log
// written in order but for some records a little late stays far below it.
constexpr size_t kInsertionBudget = 2;

// The gaps of ascending times handed over one step at a time: a summary log's at each step,
// a sample log's once its median step is known. That median (the upper one of an even count)
// is found by its digits: counts of the high half of every step, and of the low half of the
// steps whose high half is zero, then, should the median lie higher, of the low half of the
// steps that share its high half. Most logs need no second read of their times.
class GapFinder {
public:
    explicit GapFinder(LogKind kind) : m_period(PeriodSeconds(kind)) {
        if (m_period == 0) {
            m_highCounts.resize(kDigits);
            m_lowCounts.resize(kDigits);
        }
    }

    // The step from position i, at time previous, to the next position, at time next.
    void step(size_t i, uint32_t previous, uint32_t next) {
        const uint32_t step = next - previous;
        if (m_period != 0) {
            // Period starts more than a period apart need times more than a period apart:
            // most steps are decided without a division.
            if (step > m_period &&
                (next - next % m_period) - (previous - previous % m_period) > m_period) {
                m_breaks.push_back(static_cast<uint32_t>(i));
            }
        } else if (step != 0) {
            // Counted by runs: most steps repeat the one before, and counting each alone
            // would wait on the count before it.
            if (step != m_runStep) {
                countRun();
                m_runStep = step;
            }
            ++m_runLength;
        }
    }

    // The breaks of the n times handed over, which times gives again should they be needed.
    template <class Times>
    std::vector<uint32_t> finish(const Times& times, size_t n) {
        countRun();
        if (m_period != 0 || m_steps == 0) {
            return std::move(m_breaks);
        }
        size_t rank = m_steps / 2;
        const uint32_t high = digitOf(m_highCounts, rank);
        if (high != 0) {
            std::fill(m_lowCounts.begin(), m_lowCounts.end(), 0u);
            for (size_t i = 0; i + 1 < n; ++i) {
                const uint32_t step = times[i + 1] - times[i];
                m_lowCounts[step & kLowMask] += (step >> kHalf) == high;
            }
        }
        const uint64_t limit = 10ull * (high << kHalf | digitOf(m_lowCounts, rank));
        if (!mayExceed(limit, high)) {
            return std::move(m_breaks);
        }
        uint32_t previous = times[0];
        for (size_t i = 0; i + 1 < n; ++i) {
            const uint32_t next = times[i + 1];
            if (next - previous > limit) {
                m_breaks.push_back(static_cast<uint32_t>(i));
            }
            previous = next;
        }
        return std::move(m_breaks);
    }

private:
    static constexpr int kHalf = 16;
    static constexpr size_t kDigits = size_t{1} << kHalf;
    static constexpr uint32_t kLowMask = kDigits - 1;

    void countRun() {
        if (m_runLength != 0) {
            m_steps += m_runLength;
            m_highCounts[m_runStep >> kHalf] += m_runLength;
            if ((m_runStep >> kHalf) == 0) {
                m_lowCounts[m_runStep] += m_runLength;
            }
            m_runLength = 0;
        }
    }

    // The digit whose counts take the rank past rank; rank becomes the rank inside it.
    static uint32_t digitOf(const std::vector<uint32_t>& counts, size_t& rank) {
        uint32_t digit = 0;
        while (rank >= counts[digit]) {
            rank -= counts[digit++];
        }
        return digit;
    }

    // Whether the counts leave room for a step beyond limit. The low counts are those of
    // the steps of the median's high half.
    bool mayExceed(uint64_t limit, uint32_t high) const {
        const uint64_t limitHigh = limit >> kHalf;
        for (uint64_t h = std::max<uint64_t>(limitHigh, high == 0 ? 1 : 0); h < kDigits; ++h) {
            if (m_highCounts[h] != 0) {
                return true;
            }
        }
        if (limitHigh == 0 && high == 0) {
            for (uint64_t l = limit + 1; l < kDigits; ++l) {
                if (m_lowCounts[l] != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    uint32_t m_period;
    std::vector<uint32_t> m_breaks;
    std::vector<uint32_t> m_highCounts;  // sample logs only
    std::vector<uint32_t> m_lowCounts;
    size_t m_steps = 0;  // those not zero
    uint32_t m_runStep = 0;
    uint32_t m_runLength = 0;  // steps of m_runStep not yet counted
};

// Moves each record that comes before its predecessor back to its place. False once the
// moves exceed the budget, rows then partly ordered.
bool insertionSort(const LogTable& table, HugeVector<uint32_t>& rows) {
    const size_t n = rows.size();
    size_t budget = kInsertionBudget * n;
    uint32_t previous = n > 0 ? table.CalendarSeconds(rows[0]) : 0;  // the time at i - 1
    for (size_t i = 1; i < n; ++i) {
        const uint32_t time = table.CalendarSeconds(rows[i]);
        if (previous <= time) {
            previous = time;
            continue;
        }
        size_t j = i - 1;
        while (j > 0 && table.CalendarSeconds(rows[j - 1]) > time && i - j < budget) {
            --j;
        }
        if (i - j >= budget) {
            return false;
        }
        budget -= i - j;
        // The record that stood at i - 1 now stands at i: previous stays its time.
        std::rotate(rows.begin() + static_cast<std::ptrdiff_t>(j),
                    rows.begin() + static_cast<std::ptrdiff_t>(i),
                    rows.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
    return true;
}

// A stable radix sort of (time, file index) pairs, whose times are read once, in file
// order: sorting indices by times read through them would miss the cache at every read.
// Its scratch, 16 bytes a record, lives only for the sort.
void radixSort(const LogTable& table, HugeVector<uint32_t>& rows) {
    const size_t n = table.Count();
    const size_t bytes = n * sizeof(uint64_t);
    os::Block first = os::AllocateWorkBytes(bytes);
    os::Block second = os::AllocateWorkBytes(bytes);
    if (n > 0 && (!first || !second)) {
        throw std::bad_alloc();
    }
    auto* items = reinterpret_cast<uint64_t*>(first.get());
    uint32_t lowest = UINT32_MAX;
    uint32_t highest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t time = table.CalendarSeconds(i);
        items[i] = uint64_t{time} << 32 | i;
        lowest = std::min(lowest, time);
        highest = std::max(highest, time);
    }
    const uint64_t* sorted = StableRadixSort(
        items, reinterpret_cast<uint64_t*>(second.get()), n,
        n > 0 ? std::bit_width(highest - lowest) : 0,
        [lowest](uint64_t item) { return static_cast<uint32_t>(item >> 32) - lowest; });
    for (size_t p = 0; p < n; ++p) {
        rows[p] = static_cast<uint32_t>(sorted[p]);
    }
}

}  // namespace

std::vector<uint32_t> findGaps(LogKind kind, std::span<const uint32_t> times) {
    GapFinder gaps(kind);
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        gaps.step(i, times[i], times[i + 1]);
    }
    return gaps.finish(times, times.size());
}

// Marks, gaps and block extremes of the records handed over in time order, each record
// decoded once for all its series.
class LogSeries::Scanner {
public:
    explicit Scanner(LogSeries& series)
        : m_table(*series.m_table),
          m_summary(series.isSummary()),
          m_marks(series.m_marks),
          m_blocks(series.m_blocks),
          m_flagsBefore(series.m_flagsBefore),
          m_gaps(series.kind()) {
        for (int f = 0; f < kLogFlagCount; ++f) {
            m_flagsBefore[f].assign(1, 0);
            m_flagsBefore[f].reserve(series.size() / BlockExtremes::kBlock + 2);
        }
        m_marks.clear();
        const size_t blocks = series.size() / BlockExtremes::kBlock;
        for (int v = 0; v < kLogValueCount; ++v) {
            m_blocks[v] = {};
            if (v == 0 || m_summary) {
                m_blocks[v].low.reserve(blocks);
                m_blocks[v].high.reserve(blocks);
            }
        }
        startBlock();
    }

    // The record at file index i, of the given time, is at the next position.
    void add(uint32_t i, uint32_t time) {
        if (m_position > 0) {
            m_gaps.step(m_position - 1, m_previous, time);
        }
        m_previous = time;
        if (m_table.Mark(i)) {
            m_marks.push_back(static_cast<uint32_t>(m_position));
        }
        const uint16_t status = m_table.Status(i);
        m_flagged[0] += AL(status) != 0;
        m_flagged[1] += Q(status);
        m_flagged[2] += P(status);
        const uint8_t* record = m_table.Record(i);
        if (m_summary) {
            const SummaryRecord r = DecodeSummaryRecord(record);
            widen(LogValue::Last, r.LastValue);
            widen(LogValue::Max, r.MaxValue);
            widen(LogValue::Min, r.MinValue);
            widen(LogValue::Avg, r.AvgValue);
        } else {
            widen(LogValue::Last, DecodeSampleRecord(record).LastValue);
        }
        ++m_position;
        if (m_position % BlockExtremes::kBlock == 0) {  // a last, partial block has none
            for (int v = 0; v < (m_summary ? kLogValueCount : 1); ++v) {
                m_blocks[v].low.push_back(m_low[v]);
                m_blocks[v].high.push_back(m_high[v]);
            }
            for (int f = 0; f < kLogFlagCount; ++f) {
                m_flagsBefore[f].push_back(m_flagged[f]);
            }
            startBlock();
        }
    }

    // The breaks; times gives the positions' times again should they be needed.
    std::vector<uint32_t> finish(const LogSeries::Times& times) {
        for (int f = 0; f < kLogFlagCount; ++f) {
            if (m_flagged[f] == 0) {
                m_flagsBefore[f] = {};
            } else if (m_position % BlockExtremes::kBlock != 0) {
                m_flagsBefore[f].push_back(m_flagged[f]);
            }
        }
        return m_gaps.finish(times, m_position);
    }

private:
    void startBlock() {
        std::fill(std::begin(m_low), std::end(m_low), std::numeric_limits<float>::infinity());
        std::fill(std::begin(m_high), std::end(m_high), -std::numeric_limits<float>::infinity());
    }
    void widen(LogValue v, float value) {
        widenToFinite(value, m_low[static_cast<int>(v)], m_high[static_cast<int>(v)]);
    }

    const LogTable& m_table;
    const bool m_summary;
    std::vector<uint32_t>& m_marks;
    BlockExtremes* m_blocks;
    std::vector<uint32_t>* m_flagsBefore;
    uint32_t m_flagged[kLogFlagCount] = {};
    GapFinder m_gaps;
    size_t m_position = 0;
    uint32_t m_previous = 0;
    float m_low[kLogValueCount];
    float m_high[kLogValueCount];
};

std::shared_ptr<const LogSeries> LogSeries::make(std::shared_ptr<const LogTable> table) {
    if (!table) {
        return nullptr;
    }
    try {
        std::shared_ptr<LogSeries> series(new LogSeries(std::move(table)));
        series->orderAndScan();
        return series;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Most logs are written in time order already and keep nothing. Most others are written in
// order but for a few records a little late: those are moved into place among the recent
// positions as the records are read, and only they are kept; the rest of the work is done
// on the same read. Otherwise the record of every position is kept, put in order by an
// insertion sort while its moves stay few, else by a radix sort, and the records are read
// again in that order. Either way records of equal time keep their file order.
void LogSeries::orderAndScan() {
    {
        Scanner scanner(*this);
        if (orderNearlySorted(scanner)) {
            m_breaks = scanner.finish(times());
            return;
        }
    }
    HugeVector<uint32_t> rows(size());
    std::iota(rows.begin(), rows.end(), 0u);
    if (!insertionSort(*m_table, rows)) {
        radixSort(*m_table, rows);
    }
    m_rows = std::move(rows);
    Scanner scanner(*this);
    // Records in time order lie all over a disordered file: each is asked for well ahead,
    // so that the reads overlap instead of waiting one after another.
    const size_t n = m_rows.size();
    for (size_t p = 0; p < n; ++p) {
        if (p + kReadAhead < n) {
            __builtin_prefetch(m_table->Record(m_rows[p + kReadAhead]));
        }
        scanner.add(m_rows[p], m_table->CalendarSeconds(m_rows[p]));
    }
    m_breaks = scanner.finish(times());
}

// An insertion sort over the last positions only, each position handed to scanner as it is
// settled; of the settled ones only those whose record is not their file's are kept. False,
// keeping nothing, when a record would go back past the settled positions or too many
// records move.
bool LogSeries::orderNearlySorted(Scanner& scanner) {
    const LogTable& table = *m_table;
    const size_t n = table.Count();
    const size_t limit = n / kMovedShare;
    std::vector<uint32_t> window;  // the records of positions [base, base + window.size())
    std::vector<uint32_t> times;   // and their times
    window.reserve(2 * kWindow);
    times.reserve(2 * kWindow);
    size_t base = 0;
    uint32_t settledTime = 0;  // the time at base - 1
    const auto settle = [&](size_t count) {
        for (size_t k = 0; k < count; ++k) {
            if (window[k] != base + k) {
                m_moved.push_back({static_cast<uint32_t>(base + k), window[k]});
            }
            scanner.add(window[k], times[k]);
        }
        settledTime = times[count - 1];
        base += count;
        window.erase(window.begin(), window.begin() + static_cast<std::ptrdiff_t>(count));
        times.erase(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(count));
        return m_moved.size() <= limit;
    };
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t time = table.CalendarSeconds(i);
        if (window.empty() || times.back() <= time) {
            window.push_back(i);
            times.push_back(time);
        } else {
            size_t k = window.size() - 1;
            while (k > 0 && times[k - 1] > time) {
                --k;
            }
            if (k == 0 && base > 0 && settledTime > time) {
                m_moved = {};
                return false;
            }
            window.insert(window.begin() + static_cast<std::ptrdiff_t>(k), i);
            times.insert(times.begin() + static_cast<std::ptrdiff_t>(k), time);
        }
        if (window.size() == 2 * kWindow && !settle(kWindow)) {
            m_moved = {};
            return false;
        }
    }
    if (!window.empty() && !settle(window.size())) {
        m_moved = {};
        return false;
    }
    if (!m_moved.empty()) {
        m_moved.shrink_to_fit();
        const size_t stretches = (n + kStretch - 1) / kStretch;
        m_movedFrom.resize(stretches + 1);
        size_t k = 0;
        for (size_t stretch = 0; stretch <= stretches; ++stretch) {
            while (k < m_moved.size() && m_moved[k].position < stretch * kStretch) {
                ++k;
            }
            m_movedFrom[stretch] = static_cast<uint32_t>(k);
        }
    }
    return true;
}

uint32_t LogSeries::movedFileIndex(size_t p) const {
    const size_t stretch = p / kStretch;
    const auto first = m_moved.begin() + m_movedFrom[stretch];
    const auto last = m_moved.begin() + m_movedFrom[stretch + 1];
    const auto it =
        std::lower_bound(first, last, p, [](const Moved& m, size_t q) { return m.position < q; });
    return it != last && it->position == p ? it->fileIndex : static_cast<uint32_t>(p);
}

size_t LogSeries::positionOf(uint32_t i) const {
    if (inFileOrder()) {
        return i;
    }
    // Among the positions of the record's time, found by its time: no table of the way back
    // is kept, and records of one time are few.
    const uint32_t time = m_table->CalendarSeconds(i);
    const size_t end = firstAfter(times(), 0, size(), time);
    for (size_t p = firstAtOrAfter(times(), 0, end, time); p < end; ++p) {
        if (fileIndex(p) == i) {
            return p;
        }
    }
    return i;  // not reached: every record has a position
}

bool LogSeries::isFlagged(LogFlag flag, size_t p) const {
    const uint16_t status = m_table->Status(fileIndex(p));
    switch (flag) {
        case LogFlag::Alarm:
            return AL(status) != 0;
        case LogFlag::Quality:
            return Q(status) != 0;
        case LogFlag::P:
            return P(status) != 0;
    }
    return false;
}

size_t LogSeries::countFlagged(LogFlag flag, size_t begin, size_t end) const {
    end = std::min(end, size());
    if (!hasFlag(flag) || begin >= end) {
        return 0;
    }
    constexpr size_t K = BlockExtremes::kBlock;
    const std::vector<uint32_t>& before = m_flagsBefore[static_cast<int>(flag)];
    const size_t firstBlock = (begin + K - 1) / K;
    const size_t endBlock = end / K;
    size_t count = 0;
    auto read = [&](size_t from, size_t to) {
        for (size_t p = from; p < to; ++p) {
            count += isFlagged(flag, p);
        }
    };
    if (firstBlock >= endBlock) {
        read(begin, end);
        return count;
    }
    read(begin, firstBlock * K);
    count += before[endBlock] - before[firstBlock];
    read(endBlock * K, end);
    return count;
}
