/*
 * Gathers output in one block and hands it to a stream, a string or a callback when the block
 * fills or Flush is called. The destination is set at construction, and the first failure sticks:
 * later blocks are dropped rather than written, so a caller can go on appending and check one last
 * Flush. WriteFileWhole puts such a buffer over a temporary file and renames that into place once
 * every step has succeeded.
 */
#include "datalog/OutputBuffer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "platform/os/Files.h"

OutputBuffer::OutputBuffer(std::FILE* pFile) : m_pBlock(new char[kCapacity]), m_pFile(pFile) {}

OutputBuffer::OutputBuffer(std::string& strOut)
    : m_pBlock(new char[kCapacity]), m_pString(&strOut) {}

OutputBuffer::OutputBuffer(Writer write)
    : m_pBlock(new char[kCapacity]), m_write(std::move(write)) {}

char* OutputBuffer::Reserve(size_t nBytes) {
    if (kCapacity - m_nUsed < nBytes) {
        Flush();
    }
    return Tail();
}

void OutputBuffer::Append(const char* p, size_t n) {
    // Input longer than the room left goes out in parts: with 10 bytes free, 25 bytes copy 10,
    // flush, then copy 15. The loop ends even after a failed write, since Flush empties the block
    // regardless.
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
    if (m_write) {
        m_nError = m_write(m_pBlock.get(), m_nUsed);
        return;
    }
    // Cleared first so that a stale value is not reported when fwrite falls short without setting
    // errno.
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

namespace {

// The layer's error of the call that just failed; EIO where it gave none.
int LastError() {
    const DWORD dwError = GetLastError();
    return dwError != 0 ? static_cast<int>(dwError) : EIO;
}

}  // namespace

int WriteFileWhole(const char* pszPath, const std::function<int(OutputBuffer& out)>& write) {
    const std::string strPart = std::string(pszPath) + ".part";
    HANDLE hPart =
        CreateFileA(strPart.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (hPart == INVALID_HANDLE_VALUE) {
        return LastError();
    }
    int nError = 0;
    try {
        OutputBuffer out([hPart](const char* p, size_t n) {
            DWORD nWritten = 0;
            return WriteFile(hPart, p, static_cast<DWORD>(n), &nWritten, nullptr) ? 0 : LastError();
        });
        nError = write(out);
        // Flush also reports a block that failed earlier, even if write gave 0. When write itself
        // failed, what is still held is dropped.
        if (nError == 0 && !out.Flush()) {
            nError = out.Error();
        }
    } catch (const std::bad_alloc&) {
        nError = ENOMEM;
    }
    // On the disk before it takes the name: a crash then leaves the earlier file or this
    // one, never a name over an empty file.
    if (nError == 0 && !FlushFileBuffers(hPart)) {
        nError = LastError();
    }
    // Closed after a failure too, ahead of the rename or delete; an earlier error is kept over one
    // from closing.
    if (!CloseHandle(hPart) && nError == 0) {
        nError = LastError();
    }
    if (nError == 0 && !MoveFileExA(strPart.c_str(), pszPath, MOVEFILE_REPLACE_EXISTING)) {
        nError = LastError();
    }
    if (nError != 0) {
        DeleteFileA(strPart.c_str());
    }
    return nError;
}
