#include "datalog/RepairPlan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "datalog/LogRepair.h"

namespace {

// LogTimeToCalendar counts log time t as (uint32)(t - 28800) seconds after 1970-01-01
// 00:00:00, a midnight, in a calendar without leap seconds: the seconds into a minute, hour
// or day are that count's remainder, wraps included, with no calendar to work out per
// record. The plan's test holds this to the calendar conversion over the whole range.
constexpr uint32_t kLogTimeOffset = 28800;

// The pieces Emit hands out, and how many records the plan handles between two looks at
// mayGoOn: small enough that a stop is seen within a fraction of a second.
constexpr size_t kPieceBytes = size_t{4} << 20;
constexpr size_t kRecordsBetweenLooks = size_t{1} << 20;

// The first digit of the in-place sort: buckets few enough that their counts stay in the
// caches, many enough that what is left to each is a short comparison sort.
constexpr int kDigitBits = 11;

uint32_t LoadTime(const uint8_t* p) {
    return static_cast<uint32_t>(ReadLogTime(p));
}

uint32_t PeriodOf(LogKind kind) {
    return kind == LogKind::Sample ? 1 : PeriodSeconds(kind);
}

uint32_t RemainderOf(uint32_t nTime, uint32_t nPeriod) {
    return (nTime - kLogTimeOffset) % nPeriod;
}

// An item is a record's moved time (biased so that the unsigned order is the signed one)
// above its index in the file: sorting items orders records by period and, within one, by
// their place in the file, so that no second array is needed to keep equal ones stable.
uint32_t KeyOf(uint64_t item) {
    return static_cast<uint32_t>(item >> 32);
}
uint32_t IndexOf(uint64_t item) {
    return static_cast<uint32_t>(item);
}

bool Look(const MayGoOnFn& mayGoOn) {
    return !mayGoOn || mayGoOn();
}

// Sorts the n items in place: by the top kDigitBits of the key's span into buckets (the
// "American flag" permutation, which needs only the counts), then each bucket by a
// comparison sort. False when mayGoOn stopped it.
bool SortItems(uint64_t* items, size_t n, uint32_t nLow, uint32_t nHigh, const MayGoOnFn& mayGoOn) {
    if (std::is_sorted(items, items + n)) {
        return true;  // a log in order already, the common case, costs one pass
    }
    const int nSpanBits = std::bit_width(nHigh - nLow);
    const int nShift = std::max(0, nSpanBits - kDigitBits);
    const auto bucketOf = [&](uint64_t item) { return (KeyOf(item) - nLow) >> nShift; };
    constexpr size_t kBuckets = size_t{1} << kDigitBits;
    size_t begin[kBuckets + 1] = {};
    size_t next[kBuckets] = {};
    for (size_t i = 0; i < n; ++i) {
        ++begin[bucketOf(items[i]) + 1];
    }
    for (size_t b = 0; b < kBuckets; ++b) {
        begin[b + 1] += begin[b];
        next[b] = begin[b];
    }
    size_t nSinceLook = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        while (next[b] < begin[b + 1]) {
            uint64_t item = items[next[b]];
            size_t target = bucketOf(item);
            while (target != b) {
                std::swap(item, items[next[target]++]);
                target = bucketOf(item);
                ++nSinceLook;
            }
            items[next[b]++] = item;
            if (++nSinceLook >= kRecordsBetweenLooks) {
                nSinceLook = 0;
                if (!Look(mayGoOn)) {
                    return false;  // the items are a permutation still; nobody uses them
                }
            }
        }
    }
    nSinceLook = 0;
    for (size_t b = 0; b < kBuckets; ++b) {
        std::sort(items + begin[b], items + begin[b + 1]);
        nSinceLook += begin[b + 1] - begin[b];
        if (nSinceLook >= kRecordsBetweenLooks) {
            nSinceLook = 0;
            if (!Look(mayGoOn)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

size_t RepairPlan::Size() const {
    return m_nKept * static_cast<size_t>(RecordSize(m_kind));
}

bool RepairPlan::Emit(const PieceSink& sink) const {
    const size_t nSize = static_cast<size_t>(RecordSize(m_kind));
    const uint32_t nPeriod = PeriodOf(m_kind);
    const size_t nPerPiece = kPieceBytes / nSize;
    const auto* index = reinterpret_cast<const uint64_t*>(m_index.get());
    const os::Block piece = os::AllocateWorkBytes(std::min(m_nKept, nPerPiece) * nSize);
    if (!piece) {
        throw std::bad_alloc();
    }
    for (size_t k = 0; k < m_nKept;) {
        const size_t nHere = std::min(m_nKept - k, nPerPiece);
        uint8_t* pOut = piece.get();
        for (size_t e = k + nHere; k < e; ++k, pOut += nSize) {
            const uint8_t* pRecord = m_pBytes + IndexOf(index[k]) * nSize;
            std::memcpy(pOut, pRecord, nSize);
            const uint32_t nTime = LoadTime(pRecord);
            WriteLogTime(pOut, static_cast<int32_t>(nTime - RemainderOf(nTime, nPeriod)));
        }
        if (!sink(piece.get(), nHere * nSize)) {
            return false;
        }
    }
    return true;
}

uint64_t RepairMemoryBytes(LogKind kind, uint64_t nBytes) {
    const uint64_t nRecords = nBytes / static_cast<uint64_t>(RecordSize(kind));
    // Each as the block that holds it, whose huge pages are resident whole.
    return os::BlockBytes(nBytes) + os::BlockBytes(nRecords * sizeof(uint64_t)) +
           os::BlockBytes(kPieceBytes);
}

bool PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes, RepairReport& report,
                 RepairPlan& plan, const MayGoOnFn& mayGoOn) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    const uint32_t nPeriod = PeriodOf(kind);
    const size_t n = nBytes / nSize;
    report.nRecordsBefore = static_cast<int64_t>(n);
    report.nTrailingBytes = static_cast<int64_t>(nBytes % nSize);
    report.nOffPeriod = 0;
    report.nOutOfOrder = 0;
    report.nMoved = 0;

    plan = RepairPlan();
    plan.m_kind = kind;
    plan.m_pBytes = pBytes;
    plan.m_index = os::AllocateWorkBytes(n * sizeof(uint64_t));
    if (!plan.m_index) {
        throw std::bad_alloc();
    }
    auto* items = reinterpret_cast<uint64_t*>(plan.m_index.get());

    // Sorting on the moved time keeps every period together even where signed order and
    // calendar order part (at the 2038 wrap of the log time), so no time is written twice.
    uint32_t nLow = UINT32_MAX;
    uint32_t nHigh = 0;
    uint32_t nBefore = n > 0 ? LoadTime(pBytes) : 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t nTime = LoadTime(pBytes + i * nSize);
        const uint32_t nRemainder = RemainderOf(nTime, nPeriod);
        const uint32_t nKey = (nTime - nRemainder) ^ 0x80000000u;
        report.nOffPeriod += nRemainder != 0;
        report.nOutOfOrder += static_cast<int32_t>(nBefore) > static_cast<int32_t>(nTime);
        nBefore = nTime;
        nLow = std::min(nLow, nKey);
        nHigh = std::max(nHigh, nKey);
        items[i] = static_cast<uint64_t>(nKey) << 32 | i;
        if ((i + 1) % kRecordsBetweenLooks == 0 && !Look(mayGoOn)) {
            return false;
        }
    }
    if (n > 1 && !SortItems(items, n, nLow, nHigh, mayGoOn)) {
        return false;
    }

    // Of the records of one period keep the earliest; among equal times the first in the
    // file. The kept ones move to the front of the same array: never past what is read.
    bool bChanges = nBytes % nSize != 0;
    size_t nKept = 0;
    for (size_t g = 0; g < n;) {
        uint64_t best = items[g];
        uint32_t nBestRemainder = RemainderOf(LoadTime(pBytes + IndexOf(best) * nSize), nPeriod);
        size_t e = g + 1;
        for (; e < n && KeyOf(items[e]) == KeyOf(best); ++e) {
            const uint32_t nRemainder =
                RemainderOf(LoadTime(pBytes + IndexOf(items[e]) * nSize), nPeriod);
            if (nRemainder < nBestRemainder) {
                best = items[e];
                nBestRemainder = nRemainder;
            }
        }
        bChanges = bChanges || nBestRemainder != 0 || IndexOf(best) != nKept;
        report.nMoved += nBestRemainder != 0;
        items[nKept++] = best;
        g = e;
    }
    plan.m_nKept = nKept;
    report.nRecordsAfter = static_cast<int64_t>(nKept);
    report.bChanges = bChanges || nKept != n;
    return true;
}
