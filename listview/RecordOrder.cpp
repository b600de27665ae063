#include "listview/RecordOrder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "datalog/RadixSort.h"
#include "platform/os/Memory.h"
#include "platform/os/Strings.h"
#include "platform/ui/BackgroundWork.h"

namespace {

constexpr int kTimeColumn = 0;
constexpr int kDateColumn = 1;
constexpr int kStatusColumn = 2;
constexpr int kFirstValueColumn = 3;

// The AL, Q and P bits and the E mark make the whole "AL Q P E" text.
constexpr unsigned kStatusTextBits = 0x07FF;
constexpr unsigned kMarkBit = 0x0800;
constexpr unsigned kStatusTextCount = 0x1000;

// A key beside its record, 12 bytes: two arrays of them are the sort's whole scratch.
struct KeyedIndex {
    uint32_t nKeyLow;
    uint32_t nKeyHigh;
    uint32_t nIndex;
};
static_assert(sizeof(KeyedIndex) == 12);

uint64_t KeyOf(const KeyedIndex& k) {
    return uint64_t{k.nKeyHigh} << 32 | k.nKeyLow;
}

// Keys go in record order first, where the records are read one after the other whatever
// the shown order is; only the keys are then fetched in the shown order.
template <class KeyOf>
void ComputeKeys(uint32_t nCount, uint64_t* pKeys, KeyOf keyOf) {
    for (uint32_t i = 0; i < nCount; ++i) {
        pKeys[i] = keyOf(i);
    }
}

unsigned StatusTextCode(const LogTable& table, uint32_t i) {
    return (table.Status(i) & kStatusTextBits) | (table.Mark(i) ? kMarkBit : 0u);
}

// The rank of each status text code in lstrcmpA order, texts that compare equal sharing
// one; firstRecord[code] is a record with that text, or UINT32_MAX where none has it.
std::vector<uint32_t> RankStatusTexts(const LogTable& table,
                                      const std::vector<uint32_t>& firstRecord) {
    std::vector<unsigned> codes;
    std::vector<std::string> texts(kStatusTextCount);
    LogRowTexts row;
    for (unsigned code = 0; code < kStatusTextCount; ++code) {
        if (firstRecord[code] != UINT32_MAX) {
            table.FormatRow(firstRecord[code], row);
            texts[code] = row.szTexts[kStatusColumn];
            codes.push_back(code);
        }
    }
    std::stable_sort(codes.begin(), codes.end(), [&](unsigned a, unsigned b) {
        return lstrcmpA(texts[a].c_str(), texts[b].c_str()) < 0;
    });
    std::vector<uint32_t> ranks(kStatusTextCount, 0);
    uint32_t nRank = 0;
    for (size_t k = 0; k < codes.size(); ++k) {
        if (k > 0 && lstrcmpA(texts[codes[k - 1]].c_str(), texts[codes[k]].c_str()) != 0) {
            ++nRank;
        }
        ranks[codes[k]] = nRank;
    }
    return ranks;
}

// The key of every record of the table for an ascending order.
void ComputeColumnKeys(const LogTable& table, int nColumn, uint64_t* pKeys) {
    const uint32_t nCount = table.Count();
    switch (nColumn) {
        case kTimeColumn:
            ComputeKeys(nCount, pKeys, [&](uint32_t i) {
                return uint64_t{static_cast<uint32_t>(table.Time(i)) ^ 0x80000000u};
            });
            return;
        case kDateColumn:
            ComputeKeys(nCount, pKeys,
                        [&](uint32_t i) { return uint64_t{table.CalendarSeconds(i)}; });
            return;
        case kStatusColumn: {
            std::vector<uint32_t> firstRecord(kStatusTextCount, UINT32_MAX);
            ComputeKeys(nCount, pKeys, [&](uint32_t i) {
                const unsigned code = StatusTextCode(table, i);
                firstRecord[code] = std::min(firstRecord[code], i);
                return uint64_t{code};
            });
            const std::vector<uint32_t> ranks = RankStatusTexts(table, firstRecord);
            for (uint32_t i = 0; i < nCount; ++i) {
                pKeys[i] = ranks[pKeys[i]];
            }
            return;
        }
        default: {
            const auto value = static_cast<LogValue>(nColumn - kFirstValueColumn);
            ComputeKeys(nCount, pKeys,
                        [&](uint32_t i) { return ValueTextKey(table.Value(i, value)); });
            return;
        }
    }
}

// The keys of the shown order beside their records, complemented for a descending order.
void GatherKeys(const uint64_t* pRecordKeys, const std::vector<uint32_t>& order, bool bAscending,
                KeyedIndex* pKeys) {
    // The shown order may be any order: the keys it reads are fetched well ahead of use.
    constexpr size_t kAhead = 32;
    const uint64_t nFlip = bAscending ? 0 : UINT64_MAX;
    const size_t n = order.size();
    for (size_t p = 0; p < n; ++p) {
        if (p + kAhead < n) {
            __builtin_prefetch(pRecordKeys + order[p + kAhead]);
        }
        const uint64_t nKey = pRecordKeys[order[p]] ^ nFlip;
        pKeys[p] =
            KeyedIndex{static_cast<uint32_t>(nKey), static_cast<uint32_t>(nKey >> 32), order[p]};
    }
}

}  // namespace

uint64_t ValueTextKey(float f) {
    if (std::isnan(f)) {
        return UINT64_MAX;
    }
    // The product is exact (24 significant bits times the 7 of 100), so rounding it to an
    // integer, ties to even, gives the hundredths that the fixed-point text rounds its exact
    // value to. Their values then order as the texts' values do: below 2^24 the texts have
    // at most ten digits, which a double tells apart; above it every float is a whole number
    // that its text gives exactly.
    const double x = static_cast<double>(f) * 100.0;
    double r = std::round(x);
    if (std::fabs(r - x) == 0.5 && std::fmod(r, 2.0) != 0.0) {
        r -= std::copysign(1.0, x);
    }
    r += 0.0;  // -0.00 is zero
    const auto nBits = std::bit_cast<uint64_t>(r);
    return (nBits >> 63) != 0 ? ~nBits : nBits | uint64_t{1} << 63;
}

RecordSort::Result RecordSort::Run(const LogTable& table, int nColumn, bool bAscending,
                                   const std::vector<uint32_t>& order, WorkProgress* pProgress) {
    m_first.reset();
    m_second.reset();
    m_pSorted = nullptr;
    const size_t n = order.size();
    m_nCount = n;
    if (nColumn < 0 || nColumn >= kLogColumnCount || n < 2) {
        return Result::Unchanged;
    }
    // A sample log's summary columns are empty texts, all equal.
    if (nColumn >= kFirstValueColumn + table.ValueCount()) {
        return Result::Unchanged;
    }
    // The keys, their gathering and at most six passes: the steps the progress counts.
    constexpr int kSteps = 8;
    const auto step = [pProgress](int nDone) {
        if (pProgress == nullptr) {
            return true;
        }
        pProgress->SetDone(static_cast<double>(nDone) / kSteps);
        return !pProgress->Cancelled();
    };
    // The first block holds the keyed indices; the second, the keys in record order until
    // they are gathered, then the other half of the radix sort.
    const size_t nRecordKeyBytes = size_t{table.Count()} * sizeof(uint64_t);
    m_first = os::AllocateWorkBytes(n * sizeof(KeyedIndex));
    m_second = os::AllocateWorkBytes(std::max(n * sizeof(KeyedIndex), nRecordKeyBytes));
    if (!m_first || !m_second) {
        m_first.reset();
        m_second.reset();
        return Result::NoMemory;
    }
    auto* pKeys = reinterpret_cast<KeyedIndex*>(m_first.get());
    auto* pRecordKeys = reinterpret_cast<uint64_t*>(m_second.get());
    const KeyedIndex* pSorted = nullptr;
    try {
        ComputeColumnKeys(table, nColumn, pRecordKeys);
        if (step(1)) {
            GatherKeys(pRecordKeys, order, bAscending, pKeys);
            if (step(2)) {
                // A pass whose digit is the same for every key (the high digits of a 32-bit
                // key) is skipped.
                pSorted =
                    StableRadixSort(pKeys, reinterpret_cast<KeyedIndex*>(m_second.get()), n, 64,
                                    KeyOf, [&](int nPass, int) { return step(2 + nPass); });
            }
        }
    } catch (const std::bad_alloc&) {
        // The small work vectors (counts, ranks) are the only things that throw.
        m_first.reset();
        m_second.reset();
        return Result::NoMemory;
    }
    if (pSorted == nullptr) {
        m_first.reset();
        m_second.reset();
        return Result::Cancelled;
    }
    step(kSteps);  // passes the keys did not need were skipped
    m_pSorted = pSorted;
    return Result::Sorted;
}

void RecordSort::Apply(std::vector<uint32_t>& order) {
    if (m_pSorted != nullptr && order.size() == m_nCount) {
        const auto* pSorted = static_cast<const KeyedIndex*>(m_pSorted);
        for (size_t p = 0; p < m_nCount; ++p) {
            order[p] = pSorted[p].nIndex;
        }
    }
    m_pSorted = nullptr;
    m_first.reset();
    m_second.reset();
}

bool SortRecordOrder(const LogTable& table, int nColumn, bool bAscending,
                     std::vector<uint32_t>& order) {
    RecordSort sort;
    switch (sort.Run(table, nColumn, bAscending, order)) {
        case RecordSort::Result::Sorted:
            sort.Apply(order);
            return true;
        case RecordSort::Result::Unchanged:
            return true;
        case RecordSort::Result::NoMemory:
        case RecordSort::Result::Cancelled:
            break;
    }
    return false;
}
