#include "platform/os/Signals.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <initializer_list>
#include <mutex>

namespace {

void OnStopRequest(int) {
    os::RequestStop();  // an atomic store, which a signal handler may make
}

// How many GiveWayFirst exist, and the terminal stop noted meanwhile (0: none).
std::atomic<int> g_nGivingWay{0};
std::atomic<int> g_nPauseSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Stops the process with sig's default action, and comes back here when it is continued.
// Only async-signal-safe calls: it runs in the handler too.
void StopWith(int sig) {
    struct sigaction dfl {};
    struct sigaction ours {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigset_t previous;
    sigprocmask(SIG_UNBLOCK, &set, &previous);
    raise(sig);  // stops here until SIGCONT
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    sigaction(sig, &ours, nullptr);
}

void OnTerminalStop(int sig) {
    const int savedErrno = errno;
    if (g_nGivingWay.load() > 0) {
        g_nPauseSignal.store(sig);
    } else {
        StopWith(sig);
    }
    errno = savedErrno;
}

}  // namespace

namespace os {

void CatchStopRequests() {
    struct sigaction action {};
    action.sa_handler = OnStopRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // a step in the middle of a call finishes it
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(sig, &action, nullptr);
    }
    struct sigaction pause {};
    pause.sa_handler = OnTerminalStop;
    sigemptyset(&pause.sa_mask);
    pause.sa_flags = SA_RESTART;
    for (int sig : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        struct sigaction current {};
        // A stop the shell set aside (a job started without job control) stays aside.
        if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            sigaction(sig, &pause, nullptr);
        }
    }
}

namespace {

// Several threads may each hold a GiveWayFirst. The process stops only once every one of
// them has let go of what it holds (come to StopNow, or let its GiveWayFirst go), so that no
// thread keeps a writer waiting through the stop; the last to arrive stops it, and all go on
// when it is continued.
std::mutex g_stopMutex;
std::condition_variable g_stopChanged;
int g_nHolders = 0;            // GiveWayFirst held, by thread
int g_nHoldersWaiting = 0;     // of them, waiting in StopNow
unsigned g_nStops = 0;         // stops made, so that the waiters see theirs is over
thread_local int t_nHeld = 0;  // this thread's GiveWayFirst

}  // namespace

GiveWayFirst::GiveWayFirst() {
    std::lock_guard lock(g_stopMutex);
    if (t_nHeld++ == 0) {
        ++g_nHolders;
    }
    ++g_nGivingWay;
}

GiveWayFirst::~GiveWayFirst() {
    std::lock_guard lock(g_stopMutex);
    --g_nGivingWay;
    if (--t_nHeld == 0) {
        --g_nHolders;
        g_stopChanged.notify_all();
    }
}

bool PauseRequested() {
    return g_nPauseSignal.load() != 0;
}

void StopNow() {
    if (g_nPauseSignal.load() == 0) {
        return;
    }
    std::unique_lock lock(g_stopMutex);
    const bool bHolder = t_nHeld > 0;
    const unsigned nStop = g_nStops;
    if (bHolder) {
        ++g_nHoldersWaiting;
        g_stopChanged.notify_all();
    }
    g_stopChanged.wait(lock, [&] {
        return g_nStops != nStop || g_nPauseSignal.load() == 0 || g_nHoldersWaiting == g_nHolders;
    });
    if (g_nStops == nStop) {
        const int sig = g_nPauseSignal.exchange(0);
        if (sig != 0) {
            StopWith(sig);  // the others wait on the lock meanwhile
            ++g_nStops;
        }
    }
    if (bHolder) {
        --g_nHoldersWaiting;
    }
    g_stopChanged.notify_all();
}

FileSizeLimitAsError::FileSizeLimitAsError() {
    static_assert(sizeof(struct sigaction) <= sizeof m_previous);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    m_bChanged = sigaction(SIGXFSZ, &ignore, reinterpret_cast<struct sigaction*>(m_previous)) == 0;
}

FileSizeLimitAsError::~FileSizeLimitAsError() {
    if (m_bChanged) {
        sigaction(SIGXFSZ, reinterpret_cast<const struct sigaction*>(m_previous), nullptr);
    }
}

}  // namespace os
