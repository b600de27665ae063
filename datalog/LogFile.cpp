#include "datalog/LogFile.h"

#include <cerrno>

bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError, uint64_t nMaxBytes) {
    DWORD dwHigh = 0;
    SetLastError(0);
    const DWORD dwSize = GetFileSize(h, &dwHigh);
    if (dwSize == INVALID_FILE_SIZE && GetLastError() != 0) {
        nError = static_cast<int>(GetLastError());
        return false;
    }
    if (dwHigh != 0 || dwSize > nMaxBytes) {
        nError = EFBIG;
        return false;
    }
    contents.nSize = dwSize;
    contents.pBytes = os::AllocateBytes(dwSize);
    if (!contents.pBytes) {
        nError = ENOMEM;
        return false;
    }
    DWORD dwRead = 0;
    if (!ReadFile(h, contents.pBytes.get(), dwSize, &dwRead, nullptr)) {
        nError = static_cast<int>(GetLastError());
        return false;
    }
    contents.nDelivered = dwRead;
    return true;
}
