#include <atomic>

#include "platform/os/Signals.h"
#include "platform/os/win32/Native.h"

namespace {

// Set by the console's handler thread or by the window's, when the user cancels.
std::atomic<int> g_bStopRequested{0};

void OnStopRequest() {
    g_bStopRequested = 1;
}

}  // namespace

namespace os {

void CatchStopRequests() {
    native::CatchConsoleStops(OnStopRequest);
}

bool StopRequested() {
    return g_bStopRequested != 0;
}

void RequestStop() {
    g_bStopRequested = 1;
}

void ClearStopRequest() {
    g_bStopRequested = 0;
}

// Windows has no file-size signal: a write past a limit fails as it is.
FileSizeLimitAsError::FileSizeLimitAsError() = default;
FileSizeLimitAsError::~FileSizeLimitAsError() = default;

}  // namespace os
