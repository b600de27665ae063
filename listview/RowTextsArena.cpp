#include "listview/RowTextsArena.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/os/Memory.h"

namespace {

constexpr size_t kChunkSize = 2 * 1024 * 1024;
constexpr size_t kAlign = alignof(std::max_align_t);

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

// Every block is preceded by its origin.
enum Origin : uint64_t { kFromHeap = 0x48454150, kFromChunk = 0x4348554E };
struct Prefix {
    alignas(kAlign) uint64_t origin;
};

size_t RoundUp(size_t n) {
    return (n + kAlign - 1) / kAlign * kAlign;
}

// Chunks lie on their own size, so that a block finds its chunk by its address alone.
void* NewChunk() {
    return ::operator new(kChunkSize, std::align_val_t(kChunkSize), std::nothrow);
}

void FreeChunk(void* pChunk) {
    ::operator delete(pChunk, std::align_val_t(kChunkSize));
}

}  // namespace

struct RowTextsArena::Chunk {
    RowTextsArena* pOwner;  // the arena filling it, or nullptr once it is filled or gone
    size_t nLive;           // blocks handed out and not yet released
};

RowTextsArena::~RowTextsArena() {
    if (m_pCurrent == nullptr) {
        return;
    }
    if (m_pCurrent->nLive == 0) {
        FreeChunk(m_pCurrent);
    } else {
        m_pCurrent->pOwner = nullptr;  // its last release frees it
    }
}

void* RowTextsArena::Allocate(size_t nBytes) {
    const size_t nTotal = sizeof(Prefix) + RoundUp(nBytes);
    const size_t nHeader = RoundUp(sizeof(Chunk));
    if (!kPooled || nTotal > kChunkSize - nHeader) {
        auto* pPrefix = static_cast<Prefix*>(::operator new(nTotal, std::nothrow));
        if (pPrefix == nullptr) {
            return nullptr;
        }
        pPrefix->origin = kFromHeap;
        return pPrefix + 1;
    }
    if (m_pCurrent == nullptr || m_nUsed + nTotal > kChunkSize) {
        void* pMemory = NewChunk();
        if (pMemory == nullptr) {
            return nullptr;
        }
        os::AdviseHugePages(pMemory, kChunkSize);
        if (m_pCurrent != nullptr) {
            m_pCurrent->pOwner = nullptr;
            if (m_pCurrent->nLive == 0) {
                FreeChunk(m_pCurrent);
            }
        }
        m_pCurrent = new (pMemory) Chunk{this, 0};
        m_nUsed = nHeader;
    }
    auto* pPrefix = reinterpret_cast<Prefix*>(reinterpret_cast<char*>(m_pCurrent) + m_nUsed);
    pPrefix->origin = kFromChunk;
    m_nUsed += nTotal;
    ++m_pCurrent->nLive;
    return pPrefix + 1;
}

void RowTextsArena::Release(void* pBlock) {
    if (pBlock == nullptr) {
        return;
    }
    Prefix* pPrefix = static_cast<Prefix*>(pBlock) - 1;
    if (pPrefix->origin == kFromHeap) {
        ::operator delete(pPrefix);
        return;
    }
    if (pPrefix->origin != kFromChunk) {
        return;  // released before: the list clears a row's item data as it releases it
    }
    auto* pChunk = reinterpret_cast<Chunk*>(reinterpret_cast<uintptr_t>(pPrefix) &
                                            ~static_cast<uintptr_t>(kChunkSize - 1));
    pPrefix->origin = 0;  // a second release of the same block finds no origin
    if (--pChunk->nLive == 0 && pChunk->pOwner == nullptr) {
        FreeChunk(pChunk);
    } else if (pChunk->nLive == 0) {
        pChunk->pOwner->m_nUsed = RoundUp(sizeof(Chunk));  // the chunk being filled starts over
    }
}
