#include "datalog/OutputBuffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/Files.h"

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

int WriteFileWhole(const char* pszPath, const std::function<int(std::FILE* pFile)>& write) {
    const std::string strPart = std::string(pszPath) + ".part";
    errno = 0;
    std::FILE* pFile = std::fopen(strPart.c_str(), "wb");
    if (pFile == nullptr) {
        return errno ? errno : EIO;
    }
    int nError = 0;
    try {
        nError = write(pFile);
    } catch (const std::bad_alloc&) {
        nError = ENOMEM;
    }
    errno = 0;
    if (std::fclose(pFile) != 0 && nError == 0) {
        nError = errno ? errno : EIO;
    }
    // The C library's rename will not replace a file on Windows, where an export over an
    // earlier one would then fail.
    if (nError == 0 && !MoveFileExA(strPart.c_str(), pszPath, MOVEFILE_REPLACE_EXISTING)) {
        nError = static_cast<int>(GetLastError());
    }
    if (nError != 0) {
        std::remove(strPart.c_str());
    }
    return nError;
}
