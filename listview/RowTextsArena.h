// Storage for the rows' RowTexts blocks. A million rows make a million small blocks; taken
// one by one from the heap, each fresh page of them costs a fault. The arena hands them out
// from huge-page chunks instead and gives a chunk back once its last block is released.
// Under AddressSanitizer every block comes from the heap, so that the sanitizer sees each
// block's own life.
#pragma once

#include <cstddef>

class RowTextsArena {
public:
    RowTextsArena() = default;
    ~RowTextsArena();
    RowTextsArena(const RowTextsArena&) = delete;
    RowTextsArena& operator=(const RowTextsArena&) = delete;

    // A block of nBytes, aligned for pointers; nullptr when memory is exhausted.
    void* Allocate(size_t nBytes);
    // Releases a block of Allocate, of this arena or of one that is gone already.
    static void Release(void* pBlock);

private:
    struct Chunk;
    Chunk* m_pCurrent = nullptr;
    size_t m_nUsed = 0;
};
