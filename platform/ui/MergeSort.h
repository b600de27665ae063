// A stable merge sort over positions that stays within its arrays whatever the comparison
// answers: a comparison that contradicts itself gives some permutation, never a fault.
// Positions that compare equal keep their order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace uisort {

// Sorts `order` (positions 0..n-1 in some order) by cmp(a, b) < 0 meaning that a goes
// before b. The earlier element of a pair is always the first argument.
template <class Compare>
void StableMergeSort(std::vector<int>& order, Compare cmp) {
    const size_t n = order.size();
    if (n < 2) {
        return;
    }
    std::vector<int> buffer(n);
    std::vector<int>* pFrom = &order;
    std::vector<int>* pTo = &buffer;
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo;
            size_t j = mid;
            size_t k = lo;
            // Runs already in order are copied after one comparison.
            if (mid < hi && cmp((*pFrom)[mid - 1], (*pFrom)[mid]) <= 0) {
                i = mid;
                j = hi;
                std::copy(pFrom->begin() + lo, pFrom->begin() + hi, pTo->begin() + lo);
                k = hi;
            }
            while (i < mid && j < hi) {
                if (cmp((*pFrom)[i], (*pFrom)[j]) > 0) {
                    (*pTo)[k++] = (*pFrom)[j++];
                } else {
                    (*pTo)[k++] = (*pFrom)[i++];
                }
            }
            while (i < mid) {
                (*pTo)[k++] = (*pFrom)[i++];
            }
            while (j < hi) {
                (*pTo)[k++] = (*pFrom)[j++];
            }
        }
        std::swap(pFrom, pTo);
    }
    if (pFrom != &order) {
        order.swap(buffer);
    }
}

}  // namespace uisort
