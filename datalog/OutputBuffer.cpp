#include "datalog/OutputBuffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

OutputBuffer::OutputBuffer(std::FILE* pFile) : m_pBlock(new char[kCapacity]), m_pFile(pFile) {}

OutputBuffer::OutputBuffer(std::string& strOut)
    : m_pBlock(new char[kCapacity]), m_pString(&strOut) {}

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

void OutputBuffer::WriteOut() {
    if (m_pString != nullptr) {
        try {
            m_pString->append(m_pBlock.get(), m_nUsed);
        } catch (const std::bad_alloc&) {
            m_nError = ENOMEM;
        }
        return;
    }
    errno = 0;
    if (std::fwrite(m_pBlock.get(), 1, m_nUsed, m_pFile) != m_nUsed) {
        m_nError = errno ? errno : EIO;
    }
}

bool OutputBuffer::Flush() {
    if (m_nError == 0 && m_nUsed > 0) {
        WriteOut();
    }
    m_nUsed = 0;
    if (m_nError == 0 && m_pFile != nullptr) {
        errno = 0;
        if (std::fflush(m_pFile) != 0) {
            m_nError = errno ? errno : EIO;
        }
    }
    return m_nError == 0;
}
