// The request to stop, wherever it comes from: a signal or the console's handler, or the
// window's own thread when the user cancels.
#include <atomic>

#include "platform/os/Signals.h"

namespace {

std::atomic<int> g_bStopRequested{0};
// A signal handler sets it: it must need no lock.
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

namespace os {

bool StopRequested() {
    return g_bStopRequested != 0;
}

void RequestStop() {
    g_bStopRequested = 1;
}

void ClearStopRequest() {
    g_bStopRequested = 0;
}

}  // namespace os
