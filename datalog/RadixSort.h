// A stable LSD radix sort for the large sorts of whole logs (the repair's plan, the list's
// orders), where a comparison sort of millions of records costs more than reading them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// Wider digits mean fewer passes, until the counts and the places they scatter to no longer
// stay in the caches.
inline constexpr int kMaxRadixDigitBits = 11;

// Sorts the n items at a by keyOf(item), an unsigned key of nKeyBits bits at most, keeping
// the order of equal ones; tmp is scratch for as many. The digits share the key's bits as
// evenly as the fewest passes allow, and a pass whose digit is the same for every item is
// skipped. Gives whichever of a and tmp holds the result. The counts may throw
// std::bad_alloc, before any item moves. afterPass(nDone, nPasses) is called after each
// pass; when it answers false the sort ends there and gives nullptr.
struct EveryRadixPass {
    bool operator()(int, int) const { return true; }
};
template <class Item, class KeyOf, class AfterPass = EveryRadixPass>
Item* StableRadixSort(Item* a, Item* tmp, size_t n, int nKeyBits, KeyOf keyOf,
                      AfterPass afterPass = {}) {
    if (n < 2 || nKeyBits <= 0) {
        return a;
    }
    const int nPasses = (nKeyBits + kMaxRadixDigitBits - 1) / kMaxRadixDigitBits;
    const int nDigitBits = (nKeyBits + nPasses - 1) / nPasses;
    const uint64_t nMask = (uint64_t{1} << nDigitBits) - 1;
    const auto digit = [&](const Item& item, int pass) {
        return static_cast<size_t>(static_cast<uint64_t>(keyOf(item)) >> pass * nDigitBits & nMask);
    };

    std::vector<size_t> counts(static_cast<size_t>(nPasses) << nDigitBits);
    for (size_t i = 0; i < n; ++i) {
        for (int pass = 0; pass < nPasses; ++pass) {
            ++counts[(static_cast<size_t>(pass) << nDigitBits) + digit(a[i], pass)];
        }
    }
    for (int pass = 0; pass < nPasses; ++pass) {
        size_t* pCounts = counts.data() + (static_cast<size_t>(pass) << nDigitBits);
        if (pCounts[digit(a[0], pass)] == n) {
            continue;  // one digit for all: the pass would move nothing
        }
        size_t nAt = 0;
        for (size_t d = 0; d <= nMask; ++d) {
            nAt += std::exchange(pCounts[d], nAt);
        }
        for (size_t i = 0; i < n; ++i) {
            tmp[pCounts[digit(a[i], pass)]++] = a[i];
        }
        std::swap(a, tmp);
        if (!afterPass(pass + 1, nPasses)) {
            return nullptr;
        }
    }
    return a;
}
