#include "platform/os/Exclusion.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <mutex>

#include "platform/os/FaultPoint.h"

namespace {

using os::detail::Allowed;
using os::detail::Fail;
using os::detail::ToFd;

// The leases that the signal handler gives up when a writer knocks. A slot holds a leased
// descriptor, or -1; a knocked slot keeps its descriptor until it is closed, so that the
// knock is still seen.
constexpr int kLeaseSlots = 16;
std::atomic<int> g_leased[kLeaseSlots] = {-1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1};
std::atomic<bool> g_knocked[kLeaseSlots];
std::atomic<bool> g_bHandlerOurs{false};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// A writer waits at its open until the lease is gone: give it up now, and note the knock
// for the repair's next look. Only async-signal-safe calls here.
void OnLeaseBreak(int, siginfo_t* pInfo, void*) {
    const int savedErrno = errno;
    for (int i = 0; i < kLeaseSlots; ++i) {
        const int fd = g_leased[i].load();
        if (fd >= 0 && (pInfo == nullptr || pInfo->si_fd == fd)) {
            g_knocked[i].store(true);
            fcntl(fd, F_SETLEASE, F_UNLCK);
        }
    }
    errno = savedErrno;
}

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
        action.sa_sigaction = OnLeaseBreak;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART | SA_SIGINFO;
        g_bHandlerOurs = sigaction(SIGIO, &action, nullptr) == 0;
    });
}

int SlotOf(int fd) {
    for (int i = 0; i < kLeaseSlots; ++i) {
        if (g_leased[i].load() == fd) {
            return i;
        }
    }
    return -1;
}

// Claims a free slot for fd; -1 when all are taken (the lease is then only looked at).
int ClaimSlot(int fd) {
    for (int i = 0; i < kLeaseSlots; ++i) {
        int expected = -1;
        if (g_leased[i].compare_exchange_strong(expected, fd)) {
            g_knocked[i].store(false);  // no lease yet, so no knock can come meanwhile
            return i;
        }
    }
    return -1;
}

void FreeSlot(int slot) {
    if (slot >= 0) {
        g_leased[slot].store(-1);
        g_knocked[slot].store(false);
    }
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

WritersResult KeepWritersOut(HANDLE h) {
    if (!Allowed(FileOp::Lease, nullptr)) {
        return errno == EAGAIN ? WritersResult::WriterOpen : WritersResult::Unavailable;
    }
    CatchLeaseBreaks();
    const int fd = ToFd(h);
    detail::ForgetLease(fd);  // a lease taken again after a knock starts with a clean slot
    // The knock names the descriptor and reaches this thread, which WritersWait can keep
    // it from; the slot is ready before the lease, so that no knock goes unseen.
    int slot = -1;
    if (g_bHandlerOurs) {
        struct f_owner_ex owner {};
        owner.type = F_OWNER_TID;
        owner.pid = gettid();
        if (fcntl(fd, F_SETSIG, SIGIO) == 0 && fcntl(fd, F_SETOWN_EX, &owner) == 0) {
            slot = ClaimSlot(fd);
        }
    }
    if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
        return WritersResult::Held;
    }
    const int error = errno;
    FreeSlot(slot);
    Fail(error);
    return error == EAGAIN ? WritersResult::WriterOpen : WritersResult::Unavailable;
}

BOOL WritersStayedOut(HANDLE h) {
    if (!Allowed(FileOp::CheckLease, nullptr)) {
        return FALSE;
    }
    const int slot = SlotOf(ToFd(h));
    if (slot >= 0 && g_knocked[slot].load()) {
        return Fail(EAGAIN);
    }
    // While a writer waits, the lease reads as what it is being broken to.
    const int lease = fcntl(ToFd(h), F_GETLEASE);
    if (lease < 0) {
        return Fail(errno);
    }
    return lease == F_RDLCK ? TRUE : Fail(EAGAIN);
}

WritersWait::WritersWait() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGIO);
    sigset_t previous;
    m_bBlocked = pthread_sigmask(SIG_BLOCK, &set, &previous) == 0 && !sigismember(&previous, SIGIO);
}

WritersWait::~WritersWait() {
    if (m_bBlocked) {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGIO);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);  // a waiting knock is handled here
    }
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

namespace detail {

void ForgetLease(int fd) {
    const int slot = SlotOf(fd);
    if (slot >= 0) {
        fcntl(fd, F_SETLEASE, F_UNLCK);  // before the slot goes, so no knock finds it freed
        FreeSlot(slot);
    }
}

}  // namespace detail
}  // namespace os
