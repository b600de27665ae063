#include "datalog/LogFile.h"

#include <cerrno>
#include <new>

bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError) {
    DWORD dwHigh = 0;
    SetLastError(0);
    const DWORD dwSize = GetFileSize(h, &dwHigh);
    if (dwSize == INVALID_FILE_SIZE && GetLastError() != 0) {
        nError = static_cast<int>(GetLastError());
        return false;
    }
    if (dwHigh != 0) {
        nError = EFBIG;
        return false;
    }
    contents.nSize = dwSize;
    contents.pBytes.reset(new (std::nothrow) uint8_t[dwSize ? dwSize : 1]);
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
