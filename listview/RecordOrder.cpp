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

// A key beside its record: two arrays of them are the sort's whole scratch. The times and
// the status texts have keys of 32 bits, and their sorts then need a third less memory
// (memory the system hands out fresh costs more here than the sort itself).
struct KeyedIndex {
    uint32_t nKeyLow;
    uint32_t nKeyHigh;
    uint32_t nIndex;

    using Key = uint64_t;
    static constexpr int kKeyBits = 64;
    KeyedIndex() = default;
    KeyedIndex(uint64_t nKey, uint32_t nRecord)
        : nKeyLow(static_cast<uint32_t>(nKey)),
          nKeyHigh(static_cast<uint32_t>(nKey >> 32)),
          nIndex(nRecord) {}
    uint64_t KeyValue() const { return uint64_t{nKeyHigh} << 32 | nKeyLow; }
};
static_assert(sizeof(KeyedIndex) == 12);

struct KeyedIndex32 {
    uint32_t nKey;
    uint32_t nIndex;

    using Key = uint32_t;
    static constexpr int kKeyBits = 32;
    KeyedIndex32() = default;
    KeyedIndex32(uint32_t nKeyIn, uint32_t nRecord) : nKey(nKeyIn), nIndex(nRecord) {}
    uint32_t KeyValue() const { return nKey; }
};
static_assert(sizeof(KeyedIndex32) == 8);

// Keys go in record order first, where the records are read one after the other whatever
// the shown order is; only the keys are then fetched in the shown order.
template <class Key, class KeyOf>
void ComputeKeys(uint32_t nCount, Key* pKeys, KeyOf keyOf) {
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

bool HasKeysOf32Bits(int nColumn) {
    return nColumn == kTimeColumn || nColumn == kDateColumn || nColumn == kStatusColumn;
}

// The key of every record of the table for an ascending order; Key is 32 bits wide only for
// the columns of HasKeysOf32Bits.
template <class Key>
void ComputeColumnKeys(const LogTable& table, int nColumn, Key* pKeys) {
    const uint32_t nCount = table.Count();
    switch (nColumn) {
        case kTimeColumn:
            ComputeKeys(nCount, pKeys, [&](uint32_t i) {
                return Key{static_cast<uint32_t>(table.Time(i)) ^ 0x80000000u};
            });
            return;
        case kDateColumn:
            ComputeKeys(nCount, pKeys, [&](uint32_t i) { return Key{table.CalendarSeconds(i)}; });
            return;
        case kStatusColumn: {
            std::vector<uint32_t> firstRecord(kStatusTextCount, UINT32_MAX);
            ComputeKeys(nCount, pKeys, [&](uint32_t i) {
                const unsigned code = StatusTextCode(table, i);
                firstRecord[code] = std::min(firstRecord[code], i);
                return Key{code};
            });
            const std::vector<uint32_t> ranks = RankStatusTexts(table, firstRecord);
            for (uint32_t i = 0; i < nCount; ++i) {
                pKeys[i] = ranks[pKeys[i]];
            }
            return;
        }
        default: {
            if constexpr (sizeof(Key) == sizeof(uint64_t)) {
                const auto value = static_cast<LogValue>(nColumn - kFirstValueColumn);
                ComputeKeys(nCount, pKeys,
                            [&](uint32_t i) { return ValueTextKey(table.Value(i, value)); });
            }
            return;
        }
    }
}

// The keys of the shown order beside their records, complemented for a descending order.
template <class Item>
void GatherKeys(const typename Item::Key* pRecordKeys, const std::vector<uint32_t>& order,
                bool bAscending, Item* pKeys) {
    using Key = typename Item::Key;
    // The shown order may be any order: the keys it reads are fetched well ahead of use.
    constexpr size_t kAhead = 32;
    const Key nFlip = bAscending ? Key{0} : static_cast<Key>(~Key{0});
    const size_t n = order.size();
    for (size_t p = 0; p < n; ++p) {
        if (p + kAhead < n) {
            __builtin_prefetch(pRecordKeys + order[p + kAhead]);
        }
        pKeys[p] = Item(static_cast<Key>(pRecordKeys[order[p]] ^ nFlip), order[p]);
    }
}

template <class Item>
void CopyIndices(const Item* pSorted, std::vector<uint32_t>& order) {
    for (size_t p = 0; p < order.size(); ++p) {
        order[p] = pSorted[p].nIndex;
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
    m_nCount = order.size();
    if (nColumn < 0 || nColumn >= kLogColumnCount || order.size() < 2) {
        return Result::Unchanged;
    }
    // A sample log's summary columns are empty texts, all equal.
    if (nColumn >= kFirstValueColumn + table.ValueCount()) {
        return Result::Unchanged;
    }
    m_bNarrow = HasKeysOf32Bits(nColumn);
    return m_bNarrow ? RunWith<KeyedIndex32>(table, nColumn, bAscending, order, pProgress)
                     : RunWith<KeyedIndex>(table, nColumn, bAscending, order, pProgress);
}

template <class Item>
RecordSort::Result RecordSort::RunWith(const LogTable& table, int nColumn, bool bAscending,
                                       const std::vector<uint32_t>& order,
                                       WorkProgress* pProgress) {
    using Key = typename Item::Key;
    const size_t n = order.size();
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
    const size_t nRecordKeyBytes = size_t{table.Count()} * sizeof(Key);
    m_first = os::AllocateWorkBytes(n * sizeof(Item));
    m_second = os::AllocateWorkBytes(std::max(n * sizeof(Item), nRecordKeyBytes));
    if (!m_first || !m_second) {
        m_first.reset();
        m_second.reset();
        return Result::NoMemory;
    }
    auto* pKeys = reinterpret_cast<Item*>(m_first.get());
    auto* pRecordKeys = reinterpret_cast<Key*>(m_second.get());
    const Item* pSorted = nullptr;
    try {
        ComputeColumnKeys(table, nColumn, pRecordKeys);
        if (step(1)) {
            GatherKeys(pRecordKeys, order, bAscending, pKeys);
            if (step(2)) {
                // A pass whose digit is the same for every key (the high digits of a key
                // narrower than its type) is skipped.
                pSorted = StableRadixSort(
                    pKeys, reinterpret_cast<Item*>(m_second.get()), n, Item::kKeyBits,
                    [](const Item& item) { return item.KeyValue(); },
                    [&](int nPass, int) { return step(2 + nPass); });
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
        if (m_bNarrow) {
            CopyIndices(static_cast<const KeyedIndex32*>(m_pSorted), order);
        } else {
            CopyIndices(static_cast<const KeyedIndex*>(m_pSorted), order);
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
