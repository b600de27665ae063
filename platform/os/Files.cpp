#include "platform/os/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/os/FaultPoint.h"

namespace {

using os::detail::Allowed;
using os::detail::Fail;
using os::detail::ToFd;
using os::detail::ToHandle;

constexpr const char kAccessList[] = "system.posix_acl_access";

// Copies every extended attribute of fdFrom to fdTo. Attributes that only the kernel or a
// privileged process may set are skipped when refused, but an access list never is: without
// it the group bits would grant what the list's mask withholds.
bool CopyAttributes(int fdFrom, int fdTo) {
    ssize_t nList = flistxattr(fdFrom, nullptr, 0);
    if (nList < 0) {
        return errno == ENOTSUP || errno == EOPNOTSUPP;
    }
    std::vector<char> names(static_cast<size_t>(nList) + 1);
    nList = flistxattr(fdFrom, names.data(), names.size());
    if (nList < 0) {
        return false;  // the list grew meanwhile: not a copy to trust
    }
    std::vector<char> value;
    for (const char* name = names.data(); name < names.data() + nList;
         name += std::strlen(name) + 1) {
        ssize_t nValue = fgetxattr(fdFrom, name, nullptr, 0);
        if (nValue < 0) {
            return false;
        }
        value.resize(static_cast<size_t>(nValue) + 1);
        nValue = fgetxattr(fdFrom, name, value.data(), value.size());
        if (nValue < 0) {
            return false;
        }
        if (fsetxattr(fdTo, name, value.data(), static_cast<size_t>(nValue), 0) != 0) {
            const bool bAccessList = std::strncmp(name, "system.posix_acl", 16) == 0;
            const bool bRefused = errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP;
            if (bAccessList || !bRefused) {
                return false;
            }
        }
    }
    return true;
}

bool Lock(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

}  // namespace

namespace os::detail {

int OpenFlags(DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // no blocking on a FIFO or a device
    if (dwAccess & GENERIC_WRITE) {
        flags |= (dwAccess & GENERIC_READ) ? O_RDWR : O_WRONLY;
        if (dwDisposition == CREATE_NEW) {
            flags |= O_CREAT | O_EXCL;
        } else if (dwDisposition == CREATE_ALWAYS) {
            flags |= O_CREAT | O_TRUNC;
        }
    } else {
        flags |= O_RDONLY;
    }
    if (dwAttributes & FILE_FLAG_OPEN_REPARSE_POINT) {
        flags |= O_NOFOLLOW;
    }
    return flags;
}

HANDLE Opened(int fd, DWORD dwAccess, DWORD dwShareMode) {
    if (fd < 0) {
        // A socket does not open at all; it is no more a log than a FIFO is.
        Fail(errno == ENXIO ? ENODEV : errno);
        return INVALID_HANDLE_VALUE;
    }
    const bool write = (dwAccess & GENERIC_WRITE) != 0;
    struct stat st {};
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = ENODEV;
    } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        error = errno;
    } else if (!Lock(fd, write || !(dwShareMode & FILE_SHARE_READ) ? F_WRLCK : F_RDLCK)) {
        error = (errno == EAGAIN || errno == EACCES) ? EBUSY : errno;
    }
    if (error != 0) {
        close(fd);
        Fail(error);
        return INVALID_HANDLE_VALUE;
    }
    return ToHandle(fd);
}

}  // namespace os::detail

HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShareMode, void*, DWORD dwDisposition,
                   DWORD dwAttributes, HANDLE) {
    if (!pszPath || !*pszPath) {
        Fail(ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    if (!Allowed(os::FileOp::Open, pszPath, (dwAccess & GENERIC_WRITE) ? 0666 : 0)) {
        return INVALID_HANDLE_VALUE;
    }
    const int fd =
        open(pszPath, os::detail::OpenFlags(dwAccess, dwDisposition, dwAttributes), 0666);
    return os::detail::Opened(fd, dwAccess, dwShareMode);
}

DWORD GetFileSize(HANDLE h, DWORD* pdwHigh) {
    struct stat st {};
    if (!Allowed(os::FileOp::Size, nullptr)) {
        return INVALID_FILE_SIZE;
    }
    if (fstat(ToFd(h), &st) != 0) {
        Fail(errno);
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (pdwHigh) {
        *pdwHigh = static_cast<DWORD>(size >> 32);
    }
    SetLastError(0);  // a size whose low half is 0xFFFFFFFF is no failure
    return static_cast<DWORD>(size);
}

BOOL ReadFile(HANDLE h, LPVOID pBuffer, DWORD nBytes, DWORD* pnRead, void*) {
    DWORD done = 0;
    if (pnRead) {
        *pnRead = 0;
    }
    if (!Allowed(os::FileOp::Read, nullptr)) {
        return FALSE;
    }
    auto* p = static_cast<char*>(pBuffer);
    while (done < nBytes) {
        const ssize_t n = read(ToFd(h), p + done, nBytes - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (pnRead) {
                *pnRead = done;
            }
            return Fail(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<DWORD>(n);
    }
    if (pnRead) {
        *pnRead = done;
    }
    return TRUE;
}

BOOL WriteFile(HANDLE h, LPCVOID pBuffer, DWORD nBytes, DWORD* pnWritten, void*) {
    DWORD done = 0;
    if (pnWritten) {
        *pnWritten = 0;
    }
    if (!Allowed(os::FileOp::Write, nullptr)) {
        return FALSE;
    }
    const auto* p = static_cast<const char*>(pBuffer);
    while (done < nBytes) {
        const ssize_t n = write(ToFd(h), p + done, nBytes - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (pnWritten) {
                *pnWritten = done;
            }
            return Fail(errno);
        }
        done += static_cast<DWORD>(n);
    }
    if (pnWritten) {
        *pnWritten = done;
    }
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE h) {
    if (!Allowed(os::FileOp::Flush, nullptr)) {
        return FALSE;
    }
    return fsync(ToFd(h)) == 0 ? TRUE : Fail(errno);
}

BOOL CloseHandle(HANDLE h) {
    const bool allowed = Allowed(os::FileOp::Close, nullptr);
    const DWORD injected = GetLastError();
    // The descriptor is released either way: a failed close must not leak it or its lock.
    os::detail::ForgetLease(ToFd(h));
    const int rc = close(ToFd(h));
    if (!allowed) {
        return Fail(static_cast<int>(injected));
    }
    return rc == 0 ? TRUE : Fail(errno);
}

BOOL MoveFileExA(LPCSTR pszFrom, LPCSTR pszTo, DWORD dwFlags) {
    if (!Allowed(os::FileOp::Rename, pszTo)) {
        return FALSE;
    }
    if (dwFlags & MOVEFILE_REPLACE_EXISTING) {
        return rename(pszFrom, pszTo) == 0 ? TRUE : Fail(errno);
    }
    if (link(pszFrom, pszTo) != 0) {
        return Fail(errno);
    }
    return unlink(pszFrom) == 0 ? TRUE : Fail(errno);
}

BOOL CreateHardLinkA(LPCSTR pszNewName, LPCSTR pszExisting, void*) {
    if (!Allowed(os::FileOp::Link, pszNewName)) {
        return FALSE;
    }
    return link(pszExisting, pszNewName) == 0 ? TRUE : Fail(errno);
}

BOOL DeleteFileA(LPCSTR pszPath) {
    if (!Allowed(os::FileOp::Delete, pszPath)) {
        return FALSE;
    }
    return unlink(pszPath) == 0 ? TRUE : Fail(errno);
}

namespace os {

BOOL FlushFileRange(HANDLE h, uint64_t nOffset, uint64_t nBytes) {
    if (!Allowed(FileOp::Flush, nullptr)) {
        return FALSE;
    }
    constexpr unsigned kAll =
        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
    if (sync_file_range(ToFd(h), static_cast<off64_t>(nOffset), static_cast<off64_t>(nBytes),
                        kAll) == 0) {
        return TRUE;
    }
    // File systems that cannot say leave it all to the final flush.
    return errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP ? TRUE : Fail(errno);
}

const char* FindLastSeparator(const char* pszPath) {
    return std::strrchr(pszPath, '/');
}

namespace {

// The fault point of an identity copy, then both files' facts.
bool StatBoth(HANDLE hFrom, HANDLE hTo, struct stat& from, struct stat& to) {
    if (!Allowed(FileOp::CopyIdentity, nullptr)) {
        return false;
    }
    if (fstat(ToFd(hFrom), &from) != 0 || fstat(ToFd(hTo), &to) != 0) {
        Fail(errno);
        return false;
    }
    return true;
}

// Gives the file behind fdTo the owner and group in from, unless it has them already.
BOOL GiveOwner(int fdTo, const struct stat& from, const struct stat& to) {
    if (from.st_uid == to.st_uid && from.st_gid == to.st_gid) {
        return TRUE;
    }
    return fchown(fdTo, from.st_uid, from.st_gid) == 0 ? TRUE : Fail(errno);
}

}  // namespace

BOOL CopyFileOwner(HANDLE hFrom, HANDLE hTo) {
    struct stat from {};
    struct stat to {};
    return StatBoth(hFrom, hTo, from, to) ? GiveOwner(ToFd(hTo), from, to) : FALSE;
}

BOOL CopyFileIdentity(HANDLE hFrom, HANDLE hTo) {
    struct stat from {};
    struct stat to {};
    // Owner before mode: a change of owner clears set-id bits, which must come after it.
    if (!StatBoth(hFrom, hTo, from, to) || !GiveOwner(ToFd(hTo), from, to)) {
        return FALSE;
    }
    // A directory's default access list reaches a new file as its own; the former file's
    // list, or none, is what the new one must have.
    if (fgetxattr(ToFd(hFrom), kAccessList, nullptr, 0) < 0 && errno == ENODATA &&
        fremovexattr(ToFd(hTo), kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP &&
        errno != EOPNOTSUPP) {
        return Fail(errno);
    }
    if (fchmod(ToFd(hTo), from.st_mode & 07777) != 0) {
        // Some file systems (FAT through FUSE) refuse any change of mode, also to the one the
        // file has: a mode that is already right is no failure.
        const int error = errno;
        struct stat now {};
        const bool bUnsupported = error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
        if (!bUnsupported || fstat(ToFd(hTo), &now) != 0 ||
            (now.st_mode & 07777) != (from.st_mode & 07777)) {
            return Fail(error);
        }
    }
    try {
        return CopyAttributes(ToFd(hFrom), ToFd(hTo)) ? TRUE : Fail(errno ? errno : EIO);
    } catch (const std::bad_alloc&) {
        return Fail(ENOMEM);
    }
}

namespace {}  // namespace

BOOL GetFileFacts(HANDLE h, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, nullptr)) {
        return FALSE;
    }
    struct stat st {};
    if (fstat(ToFd(h), &st) != 0) {
        return Fail(errno);
    }
    facts = detail::FactsOf(st);
    return TRUE;
}

BOOL GetNameFacts(LPCSTR pszPath, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, pszPath)) {
        return FALSE;
    }
    struct stat st {};
    if (lstat(pszPath, &st) != 0) {
        return Fail(errno);
    }
    facts = detail::FactsOf(st);
    return TRUE;
}

BOOL GetPathFacts(LPCSTR pszPath, FileFacts& facts) {
    if (!Allowed(FileOp::Facts, pszPath)) {
        return FALSE;
    }
    struct stat st {};
    if (stat(pszPath, &st) != 0) {
        return Fail(errno);
    }
    facts = detail::FactsOf(st);
    return TRUE;
}

namespace detail {

FileFacts FactsOf(const struct stat& st) {
    FileFacts facts;
    facts.nVolume = st.st_dev;
    facts.nIndex = st.st_ino;
    facts.nLinks = static_cast<uint32_t>(st.st_nlink);
    facts.nOwner = st.st_uid;
    facts.type = S_ISREG(st.st_mode)   ? FileType::Regular
                 : S_ISDIR(st.st_mode) ? FileType::Directory
                 : S_ISLNK(st.st_mode) ? FileType::Link
                                       : FileType::Other;
    return facts;
}

int ToFd(HANDLE h) {
    return static_cast<int>(reinterpret_cast<intptr_t>(h));
}

HANDLE ToHandle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

}  // namespace detail
}  // namespace os
