/*
 * Gathers output bytes in one heap block and hands them to stdout when the block runs full or a
 * caller flushes. The first failure stays in m_nError: later flushes skip the write yet still
 * empty the block, so Reserve and Append keep finding room.
 */
#include "cli/OutputBuffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

OutputBuffer::OutputBuffer() : m_pBlock(new char[kCapacity]) {}

char* OutputBuffer::Reserve(size_t nBytes) {
    if (kCapacity - m_nUsed < nBytes) {
        Flush();
    }
    return Tail();
}

void OutputBuffer::Append(const char* p, size_t n) {
    while (n > 0) {
        const size_t nRoom = kCapacity - m_nUsed;
        if (nRoom == 0) {
            Flush();
            continue;
        }
        const size_t nPart = n < nRoom ? n : nRoom;
        std::memcpy(m_pBlock.get() + m_nUsed, p, nPart);
        m_nUsed += nPart;
        p += nPart;
        n -= nPart;
    }
}

bool OutputBuffer::Flush() {
    if (m_nError == 0 && m_nUsed > 0) {
        // A short write need not set errno, so it is cleared first and EIO stands in for 0.
        errno = 0;
        if (std::fwrite(m_pBlock.get(), 1, m_nUsed, stdout) != m_nUsed) {
            m_nError = errno ? errno : EIO;
        }
    }
    m_nUsed = 0;
    if (m_nError == 0) {
        errno = 0;
        if (std::fflush(stdout) != 0) {
            m_nError = errno ? errno : EIO;
        }
    }
    return m_nError == 0;
}
