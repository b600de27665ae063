// The posts' contract on Windows: the thread's waiting messages, dispatched.
#include <windows.h>

#include "tests/ui/PostContract.h"

namespace wnd_contract {

void RunPendingEvents() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

}  // namespace wnd_contract
