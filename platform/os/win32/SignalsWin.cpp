#include "platform/os/Signals.h"
#include "platform/os/win32/Native.h"

namespace os {

void CatchStopRequests() {
    native::CatchConsoleStops(RequestStop);
}

// Windows has no terminal stop that a program could see.
GiveWayFirst::GiveWayFirst() = default;
GiveWayFirst::~GiveWayFirst() = default;
bool PauseRequested() {
    return false;
}
void StopNow() {}

// Windows has no file-size signal: a write past a limit fails as it is.
FileSizeLimitAsError::FileSizeLimitAsError() = default;
FileSizeLimitAsError::~FileSizeLimitAsError() = default;

}  // namespace os
