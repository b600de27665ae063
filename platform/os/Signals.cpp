#include "platform/os/Signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <initializer_list>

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

GiveWayFirst::GiveWayFirst() {
    ++g_nGivingWay;
}

GiveWayFirst::~GiveWayFirst() {
    --g_nGivingWay;
}

bool PauseRequested() {
    return g_nPauseSignal.load() != 0;
}

void StopNow() {
    const int sig = g_nPauseSignal.exchange(0);
    if (sig != 0) {
        StopWith(sig);
    }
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
