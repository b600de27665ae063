// The file layer over Win32. "Others may read but not write" is the share mode itself: a
// reader is refused while a writer has the file open and a writer while anybody reads it,
// whatever program the other is. Every handle lets others delete or rename the file, so
// that a repair can swap a log that is being read.
//
// A handle of this layer is a record of its own around the system's handle, so that the one
// place that must take a held file in hand otherwise for a moment (a logger's records taken
// into it during a swap, see SwapAside) can do so and give the record the file again.
//
// Names with a leading '.' are work names: a file gets the hidden attribute when it is
// created or renamed under one, and loses it when it is renamed under any other name.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/FaultPoint.h"
#include "platform/os/Files.h"
#include "platform/os/win32/Handles.h"
#include "platform/os/win32/Native.h"

namespace {

using os::detail::Allowed;
using os::detail::Fail;

BOOL Done(int error) {
    return error == 0 ? TRUE : Fail(error);
}

struct FileHandle {
    os::native::Handle native = nullptr;  // null once let go of for good
    std::string strPath;
    os::native::OpenRequest request;
    bool bLocked = false;  // holds the lock that keeps a second repair out
};

// The handles that hold a file for reading: the ones a swap over that file must keep. A
// fault hook called during the swap may open and close files of its own on this thread.
std::recursive_mutex g_heldMutex;
std::vector<FileHandle*> g_held;

FileHandle* Record(HANDLE h) {
    return static_cast<FileHandle*>(h);
}

os::native::Handle Native(HANDLE h) {
    return h == INVALID_HANDLE_VALUE || h == nullptr ? nullptr : Record(h)->native;
}

HANDLE Opened(int error, os::native::Handle h, const char* pszPath,
              const os::native::OpenRequest& request) {
    if (error != 0) {
        Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    auto* pRecord = new FileHandle{h, pszPath, request};
    if (!request.bWrite) {
        const std::lock_guard<std::recursive_mutex> lock(g_heldMutex);
        g_held.push_back(pRecord);
    }
    return pRecord;
}

const char* NameOf(const char* pszPath) {
    const char* pSeparator = os::FindLastSeparator(pszPath);
    return pSeparator ? pSeparator + 1 : pszPath;
}

bool IsWorkName(const char* pszPath) {
    return NameOf(pszPath)[0] == '.';
}

// Closes a system handle when it goes out of scope.
class NativeCloser {
public:
    explicit NativeCloser(os::native::Handle h) : m_h(h) {}
    ~NativeCloser() { os::native::Close(m_h); }
    NativeCloser(const NativeCloser&) = delete;
    NativeCloser& operator=(const NativeCloser&) = delete;

private:
    os::native::Handle m_h;
};

// Where the file that a swap takes off pszTo stands aside, beside it: the n-th of the names
// ".NAME.old", ".NAME.old.1" ... ".NAME.old.9" (a NAME that is a work name already gets no
// second dot).
std::string AsideName(const char* pszTo, int n) {
    std::string aside(pszTo, static_cast<size_t>(NameOf(pszTo) - pszTo));
    if (!IsWorkName(pszTo)) {
        aside += '.';
    }
    aside.append(NameOf(pszTo)).append(".old");
    if (n > 0) {
        aside.append(1, '.').append(std::to_string(n));
    }
    return aside;
}
constexpr int kAsideNames = 10;

// Renames the file behind hRename (from OpenToRename) to the first free aside name of pszTo,
// hidden there.
int RenameAside(os::native::Handle hRename, const char* pszTo) {
    int error = EEXIST;
    for (int n = 0; n < kAsideNames && error == EEXIST; ++n) {
        const std::string aside = AsideName(pszTo, n);
        if (!Allowed(os::FileOp::Rename, aside.c_str())) {
            return static_cast<int>(GetLastError());
        }
        error = os::native::RenameOpen(hRename, aside.c_str(), /*bReplace=*/false);
    }
    if (error == 0) {
        os::native::SetHiddenOpen(hRename, true);
    }
    return error;
}

// A logger that makes its log anew when it finds none (OPEN_ALWAYS) may have put a file at
// pszTo while the former log stood aside: that file's records go to the end of the former
// log, where they would have gone had the log been there, and the file goes. The holds of
// the former log let go of it for the write, which nobody else can make meanwhile, as nobody
// else knows its aside name, and then hold it again where they were.
int TakeInLateFile(const char* pszTo, os::native::Handle hFormer,
                   const std::vector<FileHandle*>& holds) {
    // A logger opens, appends and closes: its file is free again within moments. One that
    // keeps it open longer has made it its log; the former one then stays aside (EAGAIN).
    constexpr auto kPatience = std::chrono::seconds(5);
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    os::native::Handle hLate = nullptr;
    int error = 0;
    while ((error = os::native::OpenToTakeOver(pszTo, hLate)) == EBUSY &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (error != 0) {
        // Gone again, the path is free for the former log.
        return error == ENOENT ? 0 : error == EBUSY ? EAGAIN : error;
    }
    const NativeCloser closeLate(hLate);

    std::vector<uint64_t> positions(holds.size());
    for (size_t i = 0; i < holds.size(); ++i) {
        os::native::Position(holds[i]->native, positions[i]);
        os::native::Close(holds[i]->native);
        holds[i]->native = nullptr;
    }
    uint64_t nFormerSize = 0;
    os::native::Handle hWrite = nullptr;
    error = os::native::Reopen(hFormer, /*bWrite=*/true, false, hWrite);
    if (error == 0) {
        os::native::Size(hWrite, nFormerSize);
        error = os::native::AppendContents(hLate, hWrite);
        if (error == 0) {
            error = RenameAside(hLate, pszTo);
        }
        if (error == 0) {
            error = os::native::DeleteWhenClosed(hLate);
        }
        if (error != 0) {
            // The late file stays at the path with its records: none of them twice.
            os::native::Truncate(hWrite, nFormerSize);
        }
        os::native::Close(hWrite);
    }
    for (size_t i = 0; i < holds.size(); ++i) {
        FileHandle* pRecord = holds[i];
        os::native::Handle h = nullptr;
        if (os::native::Reopen(hFormer, false, pRecord->request.bOthersRead, h) == 0) {
            os::native::Seek(h, positions[i]);
            if (pRecord->bLocked) {
                os::native::LockExclusive(h);
            }
            pRecord->native = h;
        }
    }
    return error;
}

// Puts the former log back at pszTo after a swap that could not be finished, taking in what
// a logger wrote into a file of its own there meanwhile: EAGAIN when it did, for the caller
// gives way then to a log that changed.
int PutBack(const char* pszTo, os::native::Handle hFormer, const std::vector<FileHandle*>& holds) {
    bool bTookIn = false;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        const int error = os::native::RenameOpen(hFormer, pszTo, /*bReplace=*/false);
        if (error == 0) {
            os::native::SetHiddenOpen(hFormer, false);
            return bTookIn ? EAGAIN : 0;
        }
        if (error != EEXIST) {
            return error;
        }
        if (const int takeError = TakeInLateFile(pszTo, hFormer, holds)) {
            return takeError;
        }
        bTookIn = true;
    }
    return EAGAIN;
}

// The file system refuses to replace a file that is open, and this process holds the file
// at pszTo to keep writers out: it must go on holding it until the new file has the name,
// or a writer could put records into it in the gap that the rename would then take away
// from the path. So the held file is renamed aside by its handle, the file at pszFrom takes
// the name, never replacing one, and the held file is deleted when the last handle to it
// closes; the holds go on reading it meanwhile.
//
// For a moment the path names no file. A writer that opens the log only where it is
// (OPEN_EXISTING) is refused then and tries again later. One that makes the log anew when
// there is none (OPEN_ALWAYS) puts a file of its own there, which the new file must not
// replace: the rename then fails, the held file takes that file's records at its end and
// goes back to the path, and the swap fails with EAGAIN, so that the repair gives way to a
// log as the logger left it.
//
// A stop in that moment leaves the former log under its aside name (AsideName), hidden, and
// no file at the path.
int SwapAside(const char* pszFrom, const char* pszTo, const std::vector<FileHandle*>& holds) {
    os::native::Handle hFormer = nullptr;
    if (const int error = os::native::OpenToRename(holds.front()->native, hFormer)) {
        return error;
    }
    const NativeCloser closeFormer(hFormer);
    if (const int error = RenameAside(hFormer, pszTo)) {
        return error;
    }
    int error = 0;
    if (!Allowed(os::FileOp::Rename, pszTo)) {
        error = static_cast<int>(GetLastError());
    } else {
        error = os::native::Move(pszFrom, pszTo, /*bReplace=*/false);
    }
    if (error == 0) {
        // Where it cannot be, the former log stays under its aside name, hidden.
        os::native::DeleteWhenClosed(hFormer);
        return 0;
    }
    const int putBackError = PutBack(pszTo, hFormer, holds);
    return putBackError != 0 ? putBackError : error;
}

// Renames pszFrom over pszTo, which this process may hold open for reading.
int MoveOverHeld(const char* pszFrom, const char* pszTo) {
    const int error = os::native::Move(pszFrom, pszTo, /*bReplace=*/true);
    if (error != EACCES && error != EBUSY && error != EREADERHOLDS) {
        return error;
    }
    os::native::Facts target;
    if (os::native::NameFacts(pszTo, /*bFollowLinks=*/false, target) != 0) {
        return error;
    }
    const std::lock_guard<std::recursive_mutex> lock(g_heldMutex);
    std::vector<FileHandle*> holds;
    for (FileHandle* pRecord : g_held) {
        os::native::Facts facts;
        if (pRecord->native && os::native::HandleFacts(pRecord->native, facts) == 0 &&
            facts.nVolume == target.nVolume && facts.nIndex == target.nIndex) {
            holds.push_back(pRecord);
        }
    }
    return holds.empty() ? error : SwapAside(pszFrom, pszTo, holds);
}

}  // namespace

namespace os::detail {

native::OpenRequest RequestOf(DWORD dwAccess, DWORD dwShareMode, DWORD dwDisposition,
                              DWORD dwAttributes) {
    native::OpenRequest request;
    request.bWrite = (dwAccess & GENERIC_WRITE) != 0;
    request.bOthersRead = !request.bWrite && (dwShareMode & FILE_SHARE_READ) != 0;
    if (request.bWrite && dwDisposition == CREATE_NEW) {
        request.disposition = native::Disposition::CreateNew;
    } else if (request.bWrite && dwDisposition == CREATE_ALWAYS) {
        request.disposition = native::Disposition::CreateAlways;
    }
    request.bNoFollow = (dwAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    return request;
}

HANDLE OpenFile(const char* pszPath, native::OpenRequest request) {
    request.bHidden =
        request.disposition != native::Disposition::OpenExisting && IsWorkName(pszPath);
    native::Handle h = nullptr;
    const int error = native::Open(pszPath, request, h);
    return Opened(error, h, pszPath, request);
}

int Rename(const char* pszFrom, const char* pszTo, bool bReplace) {
    // The attribute changes before the name does, so that the log never has a hidden moment.
    const bool bHidden = IsWorkName(pszTo);
    bool bChanged = false;
    const int attributeError = native::SetHidden(pszFrom, bHidden, bChanged);
    if (attributeError != 0 && attributeError != ENOENT && !bHidden) {
        return attributeError;
    }
    const int error =
        bReplace ? MoveOverHeld(pszFrom, pszTo) : native::Move(pszFrom, pszTo, /*bReplace=*/false);
    if (error != 0 && bChanged) {
        native::SetHidden(pszFrom, !bHidden, bChanged);
    }
    return error;
}

}  // namespace os::detail

HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShareMode, void*, DWORD dwDisposition,
                   DWORD dwAttributes, HANDLE) {
    if (!pszPath || !*pszPath) {
        Fail(ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    const bool bWrite = (dwAccess & GENERIC_WRITE) != 0;
    if (!Allowed(os::FileOp::Open, pszPath, bWrite ? 0666 : 0)) {
        return INVALID_HANDLE_VALUE;
    }
    return os::detail::OpenFile(
        pszPath, os::detail::RequestOf(dwAccess, dwShareMode, dwDisposition, dwAttributes));
}

DWORD GetFileSize(HANDLE h, DWORD* pdwHigh) {
    if (!Allowed(os::FileOp::Size, nullptr)) {
        return INVALID_FILE_SIZE;
    }
    uint64_t nSize = 0;
    const os::native::Handle native = Native(h);
    if (const int error = native ? os::native::Size(native, nSize) : EBADF) {
        Fail(error);
        return INVALID_FILE_SIZE;
    }
    if (pdwHigh) {
        *pdwHigh = static_cast<DWORD>(nSize >> 32);
    }
    SetLastError(0);  // a size whose low half is 0xFFFFFFFF is no failure
    return static_cast<DWORD>(nSize);
}

BOOL ReadFile(HANDLE h, LPVOID pBuffer, DWORD nBytes, DWORD* pnRead, void*) {
    if (pnRead) {
        *pnRead = 0;
    }
    if (!Allowed(os::FileOp::Read, nullptr)) {
        return FALSE;
    }
    uint32_t nRead = 0;
    const os::native::Handle native = Native(h);
    const int error = native ? os::native::Read(native, pBuffer, nBytes, nRead) : EBADF;
    if (pnRead) {
        *pnRead = nRead;
    }
    return Done(error);
}

BOOL WriteFile(HANDLE h, LPCVOID pBuffer, DWORD nBytes, DWORD* pnWritten, void*) {
    if (pnWritten) {
        *pnWritten = 0;
    }
    if (!Allowed(os::FileOp::Write, nullptr)) {
        return FALSE;
    }
    uint32_t nWritten = 0;
    const os::native::Handle native = Native(h);
    const int error = native ? os::native::Write(native, pBuffer, nBytes, nWritten) : EBADF;
    if (pnWritten) {
        *pnWritten = nWritten;
    }
    return Done(error);
}

BOOL FlushFileBuffers(HANDLE h) {
    if (!Allowed(os::FileOp::Flush, nullptr)) {
        return FALSE;
    }
    const os::native::Handle native = Native(h);  // a handle let go of reads as closed
    return Done(native ? os::native::Flush(native) : EBADF);
}

BOOL CloseHandle(HANDLE h) {
    const bool bAllowed = Allowed(os::FileOp::Close, nullptr);
    const DWORD dwInjected = GetLastError();
    // The handle is released either way: a failed close must not leak it or its share mode.
    FileHandle* pRecord = Record(h);
    {
        const std::lock_guard<std::recursive_mutex> lock(g_heldMutex);
        g_held.erase(std::remove(g_held.begin(), g_held.end(), pRecord), g_held.end());
    }
    const int error = pRecord->native ? os::native::Close(pRecord->native) : 0;
    delete pRecord;
    if (!bAllowed) {
        return Fail(static_cast<int>(dwInjected));
    }
    return Done(error);
}

BOOL MoveFileExA(LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags) {
    if (!Allowed(os::FileOp::Rename, pszTo)) {
        return FALSE;
    }
    return Done(os::detail::Rename(pszFrom, pszTo, (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0));
}

BOOL CreateHardLinkA(LPCSTR pszNewName, LPCSTR pszExisting, void*) {
    if (!Allowed(os::FileOp::Link, pszNewName)) {
        return FALSE;
    }
    return Done(os::native::HardLink(pszNewName, pszExisting));
}

BOOL DeleteFileA(LPCSTR pszPath) {
    if (!Allowed(os::FileOp::Delete, pszPath)) {
        return FALSE;
    }
    return Done(os::native::Delete(pszPath));
}

namespace os {

namespace detail {

native::Handle NativeOf(HANDLE h) {
    return Native(h);
}

int LockHeld(HANDLE h) {
    FileHandle* pRecord = Record(h);
    if (!pRecord->native) {
        return EBADF;
    }
    const int error = native::LockExclusive(pRecord->native);
    pRecord->bLocked = error == 0;
    return error;
}

int HoldForReading(HANDLE h) {
    FileHandle* pRecord = Record(h);
    if (!pRecord->native || !pRecord->request.bWrite) {
        return pRecord->native ? 0 : EBADF;
    }
    native::Facts written;
    if (const int error = native::HandleFacts(pRecord->native, written)) {
        return error;
    }
    native::OpenRequest reading;
    reading.bOthersRead = true;
    native::Handle hReading = nullptr;
    native::Close(pRecord->native);
    pRecord->native = nullptr;
    if (const int error = native::Open(pRecord->strPath.c_str(), reading, hReading)) {
        return error;
    }
    native::Facts held;
    if (native::HandleFacts(hReading, held) != 0 || held.nVolume != written.nVolume ||
        held.nIndex != written.nIndex) {
        native::Close(hReading);
        return ESTALE;
    }
    pRecord->native = hReading;
    pRecord->request = reading;
    const std::lock_guard<std::recursive_mutex> lock(g_heldMutex);
    g_held.push_back(pRecord);
    return 0;
}

}  // namespace detail

BOOL CopyFileOwner(HANDLE hFrom, HANDLE hTo) {
    if (!Allowed(FileOp::CopyIdentity, nullptr)) {
        return FALSE;
    }
    const native::Handle from = Native(hFrom);
    const native::Handle to = Native(hTo);
    return Done(from && to ? native::CopyOwner(from, to) : EBADF);
}

BOOL CopyFileIdentity(HANDLE hFrom, HANDLE hTo) {
    if (!Allowed(FileOp::CopyIdentity, nullptr)) {
        return FALSE;
    }
    const native::Handle from = Native(hFrom);
    const native::Handle to = Native(hTo);
    if (!from || !to) {
        return Fail(EBADF);
    }
    if (const int error = native::CopyOwner(from, to)) {
        return Fail(error);
    }
    return Done(native::CopySecurityAndAttributes(from, to));
}

namespace detail {

FileFacts FactsOf(const native::Facts& found) {
    FileFacts facts;
    facts.nVolume = found.nVolume;
    facts.nIndex = found.nIndex;
    facts.nLinks = found.nLinks;
    // Owners are security identifiers here, not numbers; whose a file is, the access list
    // that every copy takes over says.
    facts.nOwner = 0;
    switch (found.kind) {
        case native::Kind::Regular:
            facts.type = FileType::Regular;
            break;
        case native::Kind::Directory:
            facts.type = FileType::Directory;
            break;
        case native::Kind::Link:
            facts.type = FileType::Link;
            break;
        case native::Kind::Other:
            facts.type = FileType::Other;
            break;
    }
    return facts;
}

}  // namespace detail

BOOL GetFileFacts(HANDLE h, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, nullptr)) {
        return FALSE;
    }
    native::Facts found;
    const native::Handle n = Native(h);
    if (const int error = n ? native::HandleFacts(n, found) : EBADF) {
        return Fail(error);
    }
    facts = detail::FactsOf(found);
    return TRUE;
}

namespace {

BOOL FactsOfName(LPCSTR pszPath, bool bFollowLinks, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, pszPath)) {
        return FALSE;
    }
    native::Facts found;
    if (const int error = native::NameFacts(pszPath, bFollowLinks, found)) {
        return Fail(error);
    }
    facts = detail::FactsOf(found);
    return TRUE;
}

}  // namespace

BOOL GetNameFacts(LPCSTR pszPath, FileFacts& facts) {
    return FactsOfName(pszPath, /*bFollowLinks=*/false, facts);
}

BOOL GetPathFacts(LPCSTR pszPath, FileFacts& facts) {
    return FactsOfName(pszPath, /*bFollowLinks=*/true, facts);
}

const char* FindLastSeparator(const char* pszPath) {
    const char* pLast = nullptr;
    for (const char* p = pszPath; *p; ++p) {
        if (*p == '/' || *p == '\\') {
            pLast = p;
        }
    }
    return pLast;
}

}  // namespace os
