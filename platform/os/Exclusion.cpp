#include "platform/os/Exclusion.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <mutex>

#include "platform/os/FaultPoint.h"

namespace {

using os::detail::Allowed;
using os::detail::Fail;
using os::detail::ToFd;

// The break itself is read back with F_GETLEASE; the signal only must not be fatal.
void OnLeaseBreak(int) {}

// SIGIO ends a process by default. A handler the program set itself is left alone; so is
// an ignored SIGIO, which is just as harmless.
void CatchLeaseBreaks() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (sigaction(SIGIO, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
            (current.sa_flags & SA_SIGINFO) != 0) {
            return;
        }
        struct sigaction action {};
        action.sa_handler = OnLeaseBreak;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGIO, &action, nullptr);
    });
}

}  // namespace

namespace os {

BOOL LockExclusive(HANDLE h) {
    if (!Allowed(FileOp::Lock, nullptr)) {
        return FALSE;
    }
    while (flock(ToFd(h), LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) {
            return Fail(errno);
        }
    }
    return TRUE;
}

LeaseResult TakeReadLease(HANDLE h) {
    if (!Allowed(FileOp::Lease, nullptr)) {
        return errno == EAGAIN ? LeaseResult::WriterOpen : LeaseResult::Unavailable;
    }
    CatchLeaseBreaks();
    if (fcntl(ToFd(h), F_SETLEASE, F_RDLCK) == 0) {
        return LeaseResult::Held;
    }
    const int error = errno;
    Fail(error);
    return error == EAGAIN ? LeaseResult::WriterOpen : LeaseResult::Unavailable;
}

BOOL LeaseIntact(HANDLE h) {
    if (!Allowed(FileOp::CheckLease, nullptr)) {
        return FALSE;
    }
    // While a writer waits, the lease reads as what it is being broken to.
    const int lease = fcntl(ToFd(h), F_GETLEASE);
    if (lease < 0) {
        return Fail(errno);
    }
    return lease == F_RDLCK ? TRUE : Fail(EAGAIN);
}

BOOL PathNamesFile(LPCSTR pszPath, HANDLE h) {
    if (!Allowed(FileOp::SameFile, pszPath)) {
        return FALSE;
    }
    struct stat atPath {};
    struct stat opened {};
    if (stat(pszPath, &atPath) != 0 || fstat(ToFd(h), &opened) != 0) {
        return Fail(errno);
    }
    const bool bSame = atPath.st_dev == opened.st_dev && atPath.st_ino == opened.st_ino;
    return bSame ? TRUE : Fail(ESTALE);
}

BOOL CanReplaceFile(HANDLE h) {
    if (!Allowed(FileOp::Flags, nullptr)) {
        return FALSE;
    }
    int flags = 0;
    if (ioctl(ToFd(h), FS_IOC_GETFLAGS, &flags) != 0) {
        return TRUE;  // no such flags here, nothing they could forbid
    }
    return (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) ? Fail(EPERM) : TRUE;
}

}  // namespace os
