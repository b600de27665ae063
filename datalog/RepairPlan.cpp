#include "datalog/RepairPlan.h"

#include <algorithm>
#include <cstring>

#include "datalog/LogRepair.h"

std::vector<uint8_t> PlanRecords(LogKind kind, const uint8_t* pBytes, size_t nBytes,
                                 RepairReport& report) {
    const size_t nSize = static_cast<size_t>(RecordSize(kind));
    const size_t n = nBytes / nSize;
    report.nRecordsBefore = static_cast<int64_t>(n);
    report.nTrailingBytes = static_cast<int64_t>(nBytes % nSize);

    // One key per record: its time moved to the start of its period (biased so that the
    // unsigned order is the signed one) above its index in the file. Sorting on the moved
    // time keeps every period together even where signed order and calendar order part
    // (at the 2038 wrap of the log time), so no time is ever written twice.
    std::vector<uint64_t> keys(n);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = pBytes + i * nSize;
        const int32_t nTime = ReadLogTime(p);
        uint32_t nStart = static_cast<uint32_t>(nTime);
        if (kind != LogKind::Sample) {
            SYSTEMTIME st{};
            LogTimeToCalendar(nTime, st);
            const unsigned nRemainder = PeriodRemainder(kind, st);
            nStart -= nRemainder;
            report.nOffPeriod += nRemainder != 0;
        }
        if (i > 0 && CompareRecordTimes(p - nSize, p) > 0) {
            ++report.nOutOfOrder;
        }
        keys[i] = static_cast<uint64_t>(nStart ^ 0x80000000u) << 32 | i;
    }
    std::sort(keys.begin(), keys.end());

    std::vector<uint8_t> out;
    out.reserve(n * nSize);
    for (size_t g = 0; g < n;) {
        // Of the records of one period keep the earliest; among equal times the first in
        // the file.
        const uint32_t nStart = static_cast<uint32_t>(keys[g] >> 32) ^ 0x80000000u;
        size_t best = static_cast<uint32_t>(keys[g]);
        uint32_t bestOffset = static_cast<uint32_t>(ReadLogTime(pBytes + best * nSize)) - nStart;
        size_t e = g + 1;
        for (; e < n && (keys[e] >> 32) == (keys[g] >> 32); ++e) {
            const size_t i = static_cast<uint32_t>(keys[e]);
            const uint32_t nOffset =
                static_cast<uint32_t>(ReadLogTime(pBytes + i * nSize)) - nStart;
            if (nOffset < bestOffset) {
                best = i;
                bestOffset = nOffset;
            }
        }
        const size_t nAt = out.size();
        out.insert(out.end(), pBytes + best * nSize, pBytes + (best + 1) * nSize);
        WriteLogTime(out.data() + nAt, static_cast<int32_t>(nStart));
        report.nMoved += bestOffset != 0;
        g = e;
    }
    report.nRecordsAfter = static_cast<int64_t>(out.size() / nSize);
    report.bChanges =
        out.size() != nBytes || (nBytes > 0 && std::memcmp(out.data(), pBytes, nBytes) != 0);
    return out;
}

