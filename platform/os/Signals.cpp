#include "platform/os/Signals.h"

#include <csignal>
#include <initializer_list>

namespace {

void OnStopRequest(int) {
    os::RequestStop();  // an atomic store, which a signal handler may make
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
