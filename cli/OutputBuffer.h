// Standard output through one large block: a listing of a million rows is some fifty
// megabytes, and handing it to the C library field by field would cost more than making it.
#pragma once

#include <cstddef>
#include <memory>

class OutputBuffer {
public:
    static constexpr size_t kCapacity = 1 << 20;

    OutputBuffer();
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Room for at least nBytes at Tail() afterwards; flushes when the block is too full.
    // nBytes must not exceed kCapacity.
    char* Reserve(size_t nBytes);
    char* Tail() { return m_pBlock.get() + m_nUsed; }
    void Commit(char* pNewTail) { m_nUsed = static_cast<size_t>(pNewTail - m_pBlock.get()); }
    void Append(const char* p, size_t n);

    // Forgets what has not been flushed yet.
    void Discard() { m_nUsed = 0; }
    // Writes what is held to stdout and flushes stdout. False, with errno in nError, when
    // any write since the start failed; later flushes write nothing more.
    bool Flush();
    int Error() const { return m_nError; }

private:
    std::unique_ptr<char[]> m_pBlock;
    size_t m_nUsed = 0;
    int m_nError = 0;
};
