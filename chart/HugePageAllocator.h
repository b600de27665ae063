// An allocator for the chart's large arrays over the blocks whole logs are read into:
// blocks of 2 MiB and more lie on huge pages, so ten million records fault in a few hundred
// pages, not tens of thousands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "platform/os/Memory.h"

template <class T>
struct HugePageAllocator {
    using value_type = T;

    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) {}

    T* allocate(size_t n) {
        if (n > PTRDIFF_MAX / sizeof(T)) {
            throw std::bad_alloc();
        }
        os::Block block = os::AllocateWorkBytes(n * sizeof(T));
        if (!block) {
            throw std::bad_alloc();
        }
        return reinterpret_cast<T*>(block.release());
    }

    void deallocate(T* p, size_t) { os::BlockDeleter()(reinterpret_cast<uint8_t*>(p)); }

    template <class U>
    bool operator==(const HugePageAllocator<U>&) const {
        return true;
    }
};

template <class T>
using HugeVector = std::vector<T, HugePageAllocator<T>>;
