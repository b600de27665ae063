// File access in the shape of the original platform, over POSIX descriptors.
//
// "Others may read but not write" is an advisory open-file-description lock: a reader
// holds a shared lock, a writer an exclusive one, so a reader is refused while a writer
// holds the file and a writer is refused while anybody reads it. Programs that take no
// lock at all are not kept out; the platform offers no mandatory locking.
//
// Every call below, and those of Exclusion.h, passes through one fault point
// (SetFileCallHook) so that tests can make any single call fail, or stop the process just
// before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/os/Errors.h"
#include "platform/os/Memory.h"
#include "platform/os/Types.h"

using HANDLE = void*;
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1));

inline constexpr DWORD GENERIC_READ = 0x80000000;
inline constexpr DWORD GENERIC_WRITE = 0x40000000;
inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;
// Opens a link itself rather than what it points to: here, a link does not open at all.
inline constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;

// The longest path the operating system takes, terminator included; work names that must
// hold any path the user can name use it rather than MAX_PATH.
inline constexpr int kMaxPathBytes = 4096;

// The error of the calling thread's last failed call: an errno value.
DWORD GetLastError();
void SetLastError(DWORD dwError);

// Opens for reading (GENERIC_READ with FILE_SHARE_READ and OPEN_EXISTING) or creates for
// writing (GENERIC_WRITE, share mode 0, CREATE_NEW never replaces, CREATE_ALWAYS empties).
// Only regular files open; anything else fails with EISDIR or ENODEV. With
// FILE_FLAG_OPEN_REPARSE_POINT in dwAttributes a link at pszPath fails with ELOOP.
HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShareMode, void* pSecurity,
                   DWORD dwDisposition, DWORD dwAttributes, HANDLE hTemplate);
// Low 32 bits of the size; the high half through pdwHigh when given.
DWORD GetFileSize(HANDLE h, DWORD* pdwHigh);
// Reads until nBytes or the end of the file; *pnRead tells how many arrived.
BOOL ReadFile(HANDLE h, LPVOID pBuffer, DWORD nBytes, DWORD* pnRead, void* pOverlapped);
// Writes all nBytes or fails; *pnWritten tells how many reached the file.
BOOL WriteFile(HANDLE h, LPCVOID pBuffer, DWORD nBytes, DWORD* pnWritten, void* pOverlapped);
BOOL FlushFileBuffers(HANDLE h);
BOOL CloseHandle(HANDLE h);
// Renames within one file system; with MOVEFILE_REPLACE_EXISTING an existing target is
// replaced in one step, without it an existing target makes the call fail.
BOOL MoveFileExA(LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags);
BOOL CreateHardLinkA(LPCSTR pszNewName, LPCSTR pszExisting, void* pSecurity);
BOOL DeleteFileA(LPCSTR pszPath);

namespace os {

// Writes nBytes from nOffset of the file behind h to the disk and waits for them, so that a
// FlushFileBuffers after a large write has little left to do and work between the pieces
// goes on meanwhile; file metadata is left to that flush. Passes the fault point as a
// flush. Does nothing where the system has no such call.
BOOL FlushFileRange(HANDLE h, uint64_t nOffset, uint64_t nBytes);

// The last separator of a path's folders ('/', and '\\' as well on Windows), or nullptr.
const char* FindLastSeparator(const char* pszPath);

// Gives the file behind hTo the owner and group of the file behind hFrom; EPERM when this
// process may not give files away to them.
BOOL CopyFileOwner(HANDLE hFrom, HANDLE hTo);
// Gives the file behind hTo the owner and group (EPERM where this process may not), then
// the permission bits, then the extended attributes of the file behind hFrom. Its access
// list becomes exactly hFrom's: one inherited from the directory goes when hFrom has none.
BOOL CopyFileIdentity(HANDLE hFrom, HANDLE hTo);

enum class FileType { Regular, Directory, Link, Other };
// What tells files apart and who owns them.
struct FileFacts {
    uint64_t nVolume = 0;
    uint64_t nIndex = 0;  // with nVolume, the file itself whatever its names
    uint32_t nLinks = 0;  // how many names it has
    uint32_t nOwner = 0;
    FileType type = FileType::Other;
};
inline bool SameFile(const FileFacts& a, const FileFacts& b) {
    return a.nVolume == b.nVolume && a.nIndex == b.nIndex;
}
BOOL GetFileFacts(HANDLE h, FileFacts& facts);
// The facts of the name itself: a link is not followed. ENOENT when there is no such name.
BOOL GetNameFacts(LPCSTR pszPath, FileFacts& facts);
// The facts of the file the name leads to, links followed.
BOOL GetPathFacts(LPCSTR pszPath, FileFacts& facts);

// The links met on the way to a file, folders included.
struct LinkWalk {
    static constexpr int kMaxLinks = 40;
    int nLinks = 0;
    uint32_t owners[kMaxLinks] = {};
};

enum class FileOp {
    Open,
    Size,
    Read,
    Write,
    Flush,
    Close,
    Rename,
    Link,
    Delete,
    SyncDirectory,
    CreateTemp,
    CopyIdentity,
    Lock,
    Lease,
    CheckLease,
    SameFile,
    Flags,
    Allocate,
    Exchange,
    Facts,
    Resolve,
    List,
};
const char* FileOpName(FileOp op);

// One call as the fault point sees it: nMode is the permission a created file asks for.
struct FileCall {
    FileOp op;
    LPCSTR pszPath;
    unsigned nMode;
};

// Called before every file operation. A nonzero result makes the operation fail with that
// errno value without touching the file system. Close still releases the descriptor.
using FileCallHook = std::function<int(const FileCall& call)>;
void SetFileCallHook(FileCallHook hook);
// The same, for hooks that need only the operation and the path.
using FileFaultHook = std::function<int(FileOp op, LPCSTR pszPath)>;
void SetFileFaultHook(FileFaultHook hook);

}  // namespace os
