#include "datalog/RepairPlan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <utility>

#include "datalog/LogRepair.h"
#include "datalog/RadixSort.h"
#include "platform/os/Memory.h"

namespace {

// LogTimeToCalendar counts log time t as (uint32)(t - 28800) seconds after 1970-01-01
// 00:00:00, a midnight, in a calendar without leap seconds: the seconds into a minute, hour
// or day are that count's remainder, wraps included, with no calendar to work out per
// record. The plan's test holds this to the calendar conversion over the whole range.
constexpr uint32_t kLogTimeOffset = 28800;

uint32_t LoadTime(const uint8_t* p) {
    return static_cast<uint32_t>(ReadLogTime(p));
}

uint64_t* WorkItems(os::Block& block, size_t n) {
    block = os::AllocateWorkBytes(n * sizeof(uint64_t));
    if (!block) {
        throw std::bad_alloc();
    }
    return reinterpret_cast<uint64_t*>(block.get());
}

template <LogKind kKind>
std::vector<uint8_t> Plan(const uint8_t* pBytes, size_t nBytes, RepairReport& report) {
    constexpr size_t kSize =
        static_cast<size_t>(kKind == LogKind::Sample ? kSampleRecordSize : kSummaryRecordSize);
    constexpr uint32_t kPeriod = kKind == LogKind::Sample ? 1 : PeriodSeconds(kKind);
    const auto remainder = [](uint32_t nTime) { return (nTime - kLogTimeOffset) % kPeriod; };

    const size_t n = nBytes / kSize;
    report.nRecordsBefore = static_cast<int64_t>(n);
    report.nTrailingBytes = static_cast<int64_t>(nBytes % kSize);

    // One item per record: its time moved to the start of its period (biased so that the
    // unsigned order is the signed one) above its index in the file. Sorting on the moved
    // time keeps every period together even where signed order and calendar order part
    // (at the 2038 wrap of the log time), so no time is ever written twice.
    os::Block itemBlock;
    os::Block scratchBlock;
    uint64_t* items = WorkItems(itemBlock, n);
    uint64_t* scratch = WorkItems(scratchBlock, n);
    uint32_t nLow = UINT32_MAX;
    uint32_t nHigh = 0;
    uint32_t nBefore = n > 0 ? LoadTime(pBytes) : 0;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t nTime = LoadTime(pBytes + i * kSize);
        const uint32_t nRemainder = remainder(nTime);
        const uint32_t nKey = (nTime - nRemainder) ^ 0x80000000u;
        report.nOffPeriod += nRemainder != 0;
        report.nOutOfOrder += static_cast<int32_t>(nBefore) > static_cast<int32_t>(nTime);
        nBefore = nTime;
        nLow = std::min(nLow, nKey);
        nHigh = std::max(nHigh, nKey);
        items[i] = static_cast<uint64_t>(nKey) << 32 | i;
    }
    const uint64_t* sorted =
        StableRadixSort(items, scratch, n, n > 0 ? std::bit_width(nHigh - nLow) : 0,
                        [nLow](uint64_t item) { return static_cast<uint32_t>(item >> 32) - nLow; });
    (sorted == items ? scratchBlock : itemBlock).reset();

    std::vector<uint8_t> out;
    out.reserve(n * kSize);
    os::AdviseHugePages(out.data(), out.capacity());
    out.resize(n * kSize);
    uint8_t* pOut = out.data();
    for (size_t g = 0; g < n;) {
        // Of the records of one period keep the earliest; among equal times the first in
        // the file.
        const uint64_t nKey = sorted[g] >> 32;
        const uint8_t* pBest = pBytes + static_cast<uint32_t>(sorted[g]) * kSize;
        uint32_t nBestRemainder = remainder(LoadTime(pBest));
        size_t e = g + 1;
        for (; e < n && sorted[e] >> 32 == nKey; ++e) {
            const uint8_t* p = pBytes + static_cast<uint32_t>(sorted[e]) * kSize;
            const uint32_t nRemainder = remainder(LoadTime(p));
            if (nRemainder < nBestRemainder) {
                pBest = p;
                nBestRemainder = nRemainder;
            }
        }
        std::memcpy(pOut, pBest, kSize);
        WriteLogTime(pOut, static_cast<int32_t>(LoadTime(pBest) - nBestRemainder));
        pOut += kSize;
        report.nMoved += nBestRemainder != 0;
        g = e;
    }
    out.resize(static_cast<size_t>(pOut - out.data()));
    report.nRecordsAfter = static_cast<int64_t>(out.size() / kSize);
    report.bChanges =
        out.size() != nBytes || (nBytes > 0 && std::memcmp(out.data(), pBytes, nBytes) != 0);
    return out;
}

}  // namespace

std::vector<uint8_t> PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes,
                                 RepairReport& report) {
    switch (kind) {
        case LogKind::Minute:
            return Plan<LogKind::Minute>(pBytes, nBytes, report);
        case LogKind::Hour:
            return Plan<LogKind::Hour>(pBytes, nBytes, report);
        case LogKind::Day:
            return Plan<LogKind::Day>(pBytes, nBytes, report);
        case LogKind::Sample:
            break;
    }
    return Plan<LogKind::Sample>(pBytes, nBytes, report);
}
