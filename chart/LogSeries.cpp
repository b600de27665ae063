#include "chart/LogSeries.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <numeric>

#include "datalog/LogGaps.h"
#include "datalog/LogListing.h"
#include "platform/os/Files.h"

namespace {

constexpr size_t kRecordsPerRead = 1 << 16;

// Appends records in file order. Sample marks depend on the next record in the file, so
// the last record of one piece is settled by the first of the next.
class SeriesBuilder {
public:
    SeriesBuilder(LogKind kind, LogSeries& series) : m_kind(kind), m_series(series) {
        m_series = LogSeries{};
        m_series.kind = kind;
    }

    void Reserve(size_t n) {
        m_series.times.reserve(n);
        m_series.last.reserve(n);
        if (m_series.IsSummary()) {
            m_series.max.reserve(n);
            m_series.min.reserve(n);
            m_series.avg.reserve(n);
        }
    }

    void Append(const uint8_t* p, size_t n) {
        const size_t size = static_cast<size_t>(RecordSize(m_kind));
        const uint32_t period = PeriodSeconds(m_kind);
        for (size_t i = 0; i < n; ++i, p += size) {
            const int32_t time = ReadLogTime(p);
            const uint32_t index = static_cast<uint32_t>(m_series.times.size());
            if (m_series.IsSummary()) {
                const SummaryRecord r = DecodeSummaryRecord(p);
                m_series.max.push_back(r.MaxValue);
                m_series.min.push_back(r.MinValue);
                m_series.avg.push_back(r.AvgValue);
                m_series.last.push_back(r.LastValue);
                if (LogCalendarSeconds(time) % period != 0) {
                    m_series.marks.push_back(index);
                }
            } else {
                m_series.last.push_back(DecodeSampleRecord(p).LastValue);
                if (index > 0 && time == m_previousTime) {
                    m_series.marks.push_back(index - 1);
                }
            }
            m_series.times.push_back(LogCalendarSeconds(time));
            m_previousTime = time;
        }
    }

    void Finish() {
        SortByTime();
        m_series.breaks = FindGaps(m_kind, m_series.times);
        const size_t n = m_series.size();
        m_series.lastBlocks.Build(m_series.last.data(), n);
        if (m_series.IsSummary()) {
            m_series.maxBlocks.Build(m_series.max.data(), n);
            m_series.minBlocks.Build(m_series.min.data(), n);
            m_series.avgBlocks.Build(m_series.avg.data(), n);
        }
    }

private:
    // Most logs are written in time order already and skip all of this. Most others are
    // written in order but for some swapped neighbours: those are moved into place where
    // they stand. Otherwise a stable radix sort (three passes of 11 bits, fewer when a
    // digit never changes) orders them. Either way records of equal time keep their file
    // order, and marks follow their records.
    void SortByTime() {
        const HugeVector<uint32_t>& times = m_series.times;
        if (std::is_sorted(times.begin(), times.end())) {
            return;
        }
        const size_t n = times.size();
        HugeVector<uint32_t> rows(n);
        std::iota(rows.begin(), rows.end(), 0u);
        if (!InsertionSort(rows)) {
            HugeVector<uint32_t> order(n);
            std::iota(order.begin(), order.end(), 0u);
            std::unique_ptr<uint32_t[]> scratch(new uint32_t[n]);
            constexpr int kBits = 11;
            constexpr uint32_t kMask = (1u << kBits) - 1;
            for (int shift = 0; shift < 32; shift += kBits) {
                std::vector<size_t> starts(kMask + 2, 0);
                for (uint32_t i : order) {
                    ++starts[((times[i] >> shift) & kMask) + 1];
                }
                if (std::find(starts.begin(), starts.end(), n) != starts.end()) {
                    continue;  // one digit for all: this pass would change nothing
                }
                std::partial_sum(starts.begin(), starts.end(), starts.begin());
                for (uint32_t i : order) {
                    scratch[starts[(times[i] >> shift) & kMask]++] = i;
                }
                std::copy(scratch.get(), scratch.get() + n, order.begin());
            }
            scratch.reset();
            Permute(m_series.times, order);
            Permute(m_series.last, order);
            Permute(m_series.max, order);
            Permute(m_series.min, order);
            Permute(m_series.avg, order);
            Permute(rows, order);
        }

        std::vector<bool> marked(n);
        for (uint32_t row : m_series.marks) {
            marked[row] = true;
        }
        m_series.marks.clear();
        for (size_t i = 0; i < n; ++i) {
            if (marked[rows[i]]) {
                m_series.marks.push_back(static_cast<uint32_t>(i));
            }
        }
        m_series.rows = std::move(rows);
    }

    // Moves each record that comes before its predecessor back to its place, every column
    // at once and rows beside them. False once the moves exceed a pass or two's worth; what
    // was moved by then stays moved, rows telling where from.
    bool InsertionSort(HugeVector<uint32_t>& rows) {
        LogSeries& s = m_series;
        const size_t n = s.times.size();
        size_t budget = 2 * n;
        for (size_t i = 1; i < n; ++i) {
            if (s.times[i - 1] <= s.times[i]) {
                continue;
            }
            const uint32_t time = s.times[i];
            size_t j = i - 1;
            while (j > 0 && s.times[j - 1] > time && i - j < budget) {
                --j;
            }
            if (i - j >= budget) {
                return false;
            }
            budget -= i - j;
            for (auto* column : {&s.last, &s.max, &s.min, &s.avg}) {
                if (!column->empty()) {
                    MoveBack(*column, j, i);
                }
            }
            MoveBack(s.times, j, i);
            MoveBack(rows, j, i);
        }
        return true;
    }

    // Puts values[from] at to (to < from), the values between one place on.
    template <class T>
    static void MoveBack(HugeVector<T>& values, size_t to, size_t from) {
        const auto begin = values.begin();
        std::rotate(begin + static_cast<std::ptrdiff_t>(to),
                    begin + static_cast<std::ptrdiff_t>(from),
                    begin + static_cast<std::ptrdiff_t>(from) + 1);
    }

    // Puts values[order[i]] at i, cycle by cycle: no second copy of the values.
    template <class T>
    static void Permute(HugeVector<T>& values, const HugeVector<uint32_t>& order) {
        if (values.empty()) {
            return;
        }
        std::vector<bool> done(order.size());
        for (size_t start = 0; start < order.size(); ++start) {
            if (done[start] || order[start] == start) {
                continue;
            }
            const T first = values[start];
            size_t at = start;
            while (order[at] != start) {
                values[at] = values[order[at]];
                done[at] = true;
                at = order[at];
            }
            values[at] = first;
            done[at] = true;
        }
    }

    LogKind m_kind;
    LogSeries& m_series;
    int32_t m_previousTime = 0;
};

}  // namespace

std::vector<uint32_t> FindGaps(LogKind kind, std::span<const uint32_t> times) {
    std::vector<uint32_t> breaks;
    if (times.size() < 2) {
        return breaks;
    }
    if (const uint32_t period = PeriodSeconds(kind)) {
        for (size_t i = 0; i + 1 < times.size(); ++i) {
            // Period starts more than a period apart need times more than a period apart:
            // most steps are decided without a division.
            if (times[i + 1] - times[i] <= period) {
                continue;
            }
            const uint32_t a = times[i] - times[i] % period;
            const uint32_t b = times[i + 1] - times[i + 1] % period;
            if (b - a > period) {
                breaks.push_back(static_cast<uint32_t>(i));
            }
        }
        return breaks;
    }
    std::vector<uint32_t> steps;
    steps.reserve(times.size() - 1);
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        if (times[i + 1] != times[i]) {
            steps.push_back(times[i + 1] - times[i]);
        }
    }
    if (steps.empty()) {
        return breaks;
    }
    auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    const uint64_t limit = 10ull * *middle;
    steps = {};
    for (size_t i = 0; i + 1 < times.size(); ++i) {
        if (times[i + 1] - times[i] > limit) {
            breaks.push_back(static_cast<uint32_t>(i));
        }
    }
    return breaks;
}

void BuildLogSeries(LogKind kind, std::span<const uint8_t> records, LogSeries& series) {
    SeriesBuilder builder(kind, series);
    const size_t n = records.size() / static_cast<size_t>(RecordSize(kind));
    builder.Reserve(n);
    builder.Append(records.data(), n);
    builder.Finish();
}

SeriesLoadResult LoadLogSeries(const char* path, LogSeries& series) {
    SeriesLoadResult result;
    series = LogSeries{};
    const std::optional<LogKind> kind = ListingKindOfPath(path);
    if (!kind) {
        return result;
    }
    const HANDLE h =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        result.status = SeriesLoad::OpenFailed;
        result.error = static_cast<int>(GetLastError());
        return result;
    }
    const size_t size = static_cast<size_t>(RecordSize(*kind));
    try {
        DWORD high = 0;
        const DWORD low = GetFileSize(h, &high);
        const uint64_t bytes = static_cast<uint64_t>(high) << 32 | low;
        if (bytes / size > UINT32_MAX) {
            CloseHandle(h);
            result.status = SeriesLoad::TooLarge;
            return result;
        }
        SeriesBuilder builder(*kind, series);
        builder.Reserve(static_cast<size_t>(bytes / size));
        std::vector<uint8_t> buffer(kRecordsPerRead * size);
        size_t held = 0;  // bytes of a record cut by the end of the last read
        for (;;) {
            DWORD read = 0;
            if (!ReadFile(h, buffer.data() + held, static_cast<DWORD>(buffer.size() - held), &read,
                          nullptr)) {
                result.status = SeriesLoad::ReadFailed;
                result.error = static_cast<int>(GetLastError());
                break;
            }
            if (read == 0) {
                result.status = SeriesLoad::Loaded;
                break;
            }
            held += read;
            const size_t whole = held / size;
            builder.Append(buffer.data(), whole);
            std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(whole * size),
                      buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
            held -= whole * size;
        }
        if (result.status == SeriesLoad::Loaded) {
            builder.Finish();
        }
    } catch (const std::bad_alloc&) {
        result.status = SeriesLoad::NoMemory;
    }
    CloseHandle(h);
    if (result.status != SeriesLoad::Loaded) {
        series = LogSeries{};
    }
    return result;
}
