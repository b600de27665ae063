#include "datalog/LogFile.h"

#include <algorithm>
#include <cerrno>

namespace {

// A signal is handled only between two system calls: a writer's knock on the repair's lease
// must not wait for the whole of a large log to be read.
constexpr DWORD kReadPiece = DWORD{4} << 20;

}  // namespace

bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError, uint64_t nMaxBytes,
                  const ReadProgress& onPiece, const MemoryNeed& need) {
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
    // A log the machine cannot hold is refused before its memory is asked for: the system
    // would grant it and then end the program as the pages are touched.
    // A container's or a service's cap counts here as much as the machine's memory.
    const uint64_t nNeeded = need ? need(dwSize) : dwSize;
    uint64_t nAvailable = UINT64_MAX;
    const auto Refuse = [&] {
        contents.nMemoryNeeded = nNeeded;
        contents.nMemoryAvailable = nAvailable == UINT64_MAX ? 0 : nAvailable;
        nError = ENOMEM;
        return false;
    };
    // Work on other threads may have been promised memory that it has not touched yet, and
    // the system's figure does not show that: a need that fits only alone takes its turn.
    const auto Available = [&nAvailable] { return nAvailable = os::AvailableMemoryBytes(); };
    std::function<bool()> mayWait;
    if (onPiece) {
        mayWait = [&onPiece, dwSize] { return onPiece(0, dwSize); };
    }
    switch (contents.claim.Claim(nNeeded, Available, mayWait)) {
        case os::MemoryClaim::Outcome::Held:
            break;
        case os::MemoryClaim::Outcome::TooLittle:
            return Refuse();
        case os::MemoryClaim::Outcome::GaveUp:
            nError = ECANCELED;
            return false;
    }
    contents.nSize = dwSize;
    contents.pBytes = os::AllocateBytes(dwSize);
    if (!contents.pBytes) {
        return Refuse();  // the system said it could, and then could not
    }
    DWORD dwRead = 0;
    DWORD dwPiece = 0;
    DWORD dwAsked = 0;
    do {
        dwAsked = std::min(dwSize - dwRead, kReadPiece);
        if (!ReadFile(h, contents.pBytes.get() + dwRead, dwAsked, &dwPiece, nullptr)) {
            nError = static_cast<int>(GetLastError());
            return false;
        }
        dwRead += dwPiece;
        if (onPiece && !onPiece(dwRead, dwSize)) {
            nError = ECANCELED;
            return false;
        }
    } while (dwPiece == dwAsked && dwRead < dwSize);  // short: the file ends early
    contents.nDelivered = dwRead;
    return true;
}
