// What the contract of posts back to a window's thread (WindowPostContract_test.cpp) asks of
// each backend beside the windows of WndContract.h: a turn of the thread's event loop.
#pragma once

namespace wnd_contract {

// Runs the events waiting for this thread, as its loop would between two of the user's.
void RunPendingEvents();

}  // namespace wnd_contract
