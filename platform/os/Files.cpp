#include "platform/os/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace {

thread_local DWORD t_lastError = 0;
os::FileFaultHook g_faultHook;

int ToFd(HANDLE h) {
    return static_cast<int>(reinterpret_cast<intptr_t>(h));
}
HANDLE ToHandle(int fd) {
    return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd));
}

BOOL Fail(int error) {
    t_lastError = static_cast<DWORD>(error);
    errno = error;
    return FALSE;
}

// True when the hook lets the operation go ahead.
bool Allowed(os::FileOp op, LPCSTR pszPath) {
    if (!g_faultHook) {
        return true;
    }
    const int error = g_faultHook(op, pszPath);
    if (error != 0) {
        Fail(error);
        return false;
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

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD dwError) {
    t_lastError = dwError;
}

HANDLE CreateFileA(LPCSTR pszPath, DWORD dwAccess, DWORD dwShareMode, void*, DWORD dwDisposition,
                   DWORD, HANDLE) {
    if (!pszPath || !*pszPath) {
        Fail(ENOENT);
        return INVALID_HANDLE_VALUE;
    }
    if (!Allowed(os::FileOp::Open, pszPath)) {
        return INVALID_HANDLE_VALUE;
    }
    const bool write = (dwAccess & GENERIC_WRITE) != 0;
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;  // no blocking on a FIFO or a device
    if (write) {
        flags |= (dwAccess & GENERIC_READ) ? O_RDWR : O_WRONLY;
        if (dwDisposition == CREATE_NEW) {
            flags |= O_CREAT | O_EXCL;
        } else if (dwDisposition == CREATE_ALWAYS) {
            flags |= O_CREAT | O_TRUNC;
        }
    } else {
        flags |= O_RDONLY;
    }
    const int fd = open(pszPath, flags, 0666);
    if (fd < 0) {
        Fail(errno);
        return INVALID_HANDLE_VALUE;
    }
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
    t_lastError = 0;  // a size whose low half is 0xFFFFFFFF is no failure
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
    const DWORD injected = t_lastError;
    // The descriptor is released either way: a failed close must not leak it or its lock.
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

BOOL SyncDirectory(LPCSTR pszDir) {
    if (!Allowed(FileOp::SyncDirectory, pszDir)) {
        return FALSE;
    }
    const int fd = open(pszDir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno);
    }
    const int rc = fsync(fd);
    const int error = errno;
    close(fd);
    // Some file systems cannot sync a directory; their renames are as durable as they get.
    return rc == 0 || error == EINVAL || error == ENOTSUP ? TRUE : Fail(error);
}

BOOL CopyFileMode(HANDLE hFrom, HANDLE hTo) {
    if (!Allowed(FileOp::CopyMode, nullptr)) {
        return FALSE;
    }
    struct stat st {};
    if (fstat(ToFd(hFrom), &st) != 0) {
        return Fail(errno);
    }
    return fchmod(ToFd(hTo), st.st_mode & 07777) == 0 ? TRUE : Fail(errno);
}

const char* FileOpName(FileOp op) {
    switch (op) {
        case FileOp::Open:
            return "open";
        case FileOp::Size:
            return "size";
        case FileOp::Read:
            return "read";
        case FileOp::Write:
            return "write";
        case FileOp::Flush:
            return "flush";
        case FileOp::Close:
            return "close";
        case FileOp::Rename:
            return "rename";
        case FileOp::Link:
            return "link";
        case FileOp::Delete:
            return "delete";
        case FileOp::SyncDirectory:
            return "sync-directory";
        case FileOp::CopyMode:
            return "copy-mode";
    }
    return "?";
}

void SetFileFaultHook(FileFaultHook hook) {
    g_faultHook = std::move(hook);
}

}  // namespace os
