// The file layer over Win32. "Others may read but not write" is the share mode itself: a
// reader is refused while a writer has the file open and a writer while anybody reads it,
// whatever program the other is. Every handle lets others delete or rename the file, so
// that a repair can swap a log that is being read.
//
// A handle of this layer is a record of its own around the system's handle, so that the
// one place that must let go of a file for a moment (a rename over a file that this process
// holds, where the file system refuses that while it is open) can do so and take it again.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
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
};

// The handles that hold a file for reading: the ones a rename over that file may let go of.
std::mutex g_heldMutex;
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
        const std::lock_guard<std::mutex> lock(g_heldMutex);
        g_held.push_back(pRecord);
    }
    return pRecord;
}

// Renames pszFrom over pszTo, which this process may hold open for reading. Where the file
// system refuses to replace an open file, the holds on it are let go of for the rename
// alone: a writer that opens the file in that moment makes the rename fail in turn, so that
// nothing it writes can end up in the former file. After the rename the holds stay let go
// of, since the file they held is no longer the one at the path.
int MoveOverHeld(const char* pszFrom, const char* pszTo) {
    const int error = os::native::Move(pszFrom, pszTo, /*bReplace=*/true);
    if (error != EACCES && error != EBUSY) {
        return error;
    }
    os::native::Facts target;
    if (os::native::NameFacts(pszTo, /*bFollowLinks=*/false, target) != 0) {
        return error;
    }
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    std::vector<FileHandle*> holds;
    for (FileHandle* pRecord : g_held) {
        os::native::Facts facts;
        if (pRecord->native && os::native::HandleFacts(pRecord->native, facts) == 0 &&
            facts.nVolume == target.nVolume && facts.nIndex == target.nIndex) {
            holds.push_back(pRecord);
        }
    }
    if (holds.empty()) {
        return error;
    }
    for (FileHandle* pRecord : holds) {
        os::native::Close(pRecord->native);
        pRecord->native = nullptr;
    }
    const int moveError = os::native::Move(pszFrom, pszTo, /*bReplace=*/true);
    if (moveError != 0) {
        for (FileHandle* pRecord : holds) {
            os::native::Handle h = nullptr;
            if (os::native::Open(pRecord->strPath.c_str(), pRecord->request, h) == 0) {
                pRecord->native = h;
            }
        }
    }
    return moveError;
}

}  // namespace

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
    os::native::OpenRequest request;
    request.bWrite = bWrite;
    request.bOthersRead = !bWrite && (dwShareMode & FILE_SHARE_READ) != 0;
    if (bWrite && dwDisposition == CREATE_NEW) {
        request.disposition = os::native::Disposition::CreateNew;
    } else if (bWrite && dwDisposition == CREATE_ALWAYS) {
        request.disposition = os::native::Disposition::CreateAlways;
    }
    request.bNoFollow = (dwAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
    os::native::Handle h = nullptr;
    const int error = os::native::Open(pszPath, request, h);
    return Opened(error, h, pszPath, request);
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
        const std::lock_guard<std::mutex> lock(g_heldMutex);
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
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        return Done(MoveOverHeld(pszFrom, pszTo));
    }
    return Done(os::native::Move(pszFrom, pszTo, /*bReplace=*/false));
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
    const std::lock_guard<std::mutex> lock(g_heldMutex);
    g_held.push_back(pRecord);
    return 0;
}

}  // namespace detail

BOOL SyncDirectory(LPCSTR pszDir) {
    // Renames here are written through as they are made; a folder has nothing left to sync.
    return Allowed(FileOp::SyncDirectory, pszDir) ? TRUE : FALSE;
}

HANDLE CreateUnnamedFile(LPCSTR) {
    Fail(EOPNOTSUPP);  // Windows makes no file without a name
    return INVALID_HANDLE_VALUE;
}

HANDLE CreatePrivateFile(LPCSTR pszPath) {
    if (!Allowed(FileOp::CreateTemp, pszPath, 0600)) {
        return INVALID_HANDLE_VALUE;
    }
    native::OpenRequest request;
    request.bWrite = true;
    request.disposition = native::Disposition::CreateNew;
    native::Handle h = nullptr;
    const int error = native::Open(pszPath, request, h);
    return Opened(error, h, pszPath, request);
}

BOOL LinkOpenFile(HANDLE, LPCSTR pszNewName) {
    if (!Allowed(FileOp::Link, pszNewName)) {
        return FALSE;
    }
    // A further name of an open log would be held by everyone who reads the log, and where
    // the file system cannot rename over a name that is held, neither the swap nor putting
    // the earlier backup back could happen while anybody reads: the repair copies instead.
    return Fail(EOPNOTSUPP);
}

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

namespace {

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

}  // namespace

BOOL GetFileFacts(HANDLE h, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, nullptr)) {
        return FALSE;
    }
    native::Facts found;
    const native::Handle n = Native(h);
    if (const int error = n ? native::HandleFacts(n, found) : EBADF) {
        return Fail(error);
    }
    facts = FactsOf(found);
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
    facts = FactsOf(found);
    return TRUE;
}

}  // namespace

BOOL GetNameFacts(LPCSTR pszPath, FileFacts& facts) {
    return FactsOfName(pszPath, /*bFollowLinks=*/false, facts);
}

BOOL GetPathFacts(LPCSTR pszPath, FileFacts& facts) {
    return FactsOfName(pszPath, /*bFollowLinks=*/true, facts);
}

BOOL ResolveLinks(LPCSTR pszPath, char* pszResolved, size_t nResolved, LinkWalk& walk) {
    if (!Allowed(FileOp::Resolve, pszPath)) {
        return FALSE;
    }
    walk = LinkWalk{};
    std::string strFull;
    int nLinks = 0;
    if (const int error = native::FullPath(pszPath, strFull, nLinks)) {
        return Fail(error);
    }
    if (strFull.size() >= nResolved) {
        return Fail(ENAMETOOLONG);
    }
    walk.nLinks = nLinks;
    std::memcpy(pszResolved, strFull.c_str(), strFull.size() + 1);
    return TRUE;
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
