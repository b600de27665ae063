// Work that may take long (reading a large log, sorting millions of rows, a repair) runs on
// a worker thread while the window keeps painting and answering. Past a short moment a
// progress bar shows in the place of a chosen window (the list), with a busy cursor; the
// user may cancel, and the work looks at that between its steps.
#pragma once

#include <atomic>
#include <functional>

#include "platform/ui/Wnd.h"

class WorkProgress {
public:
    // The share done, from 0 to 1. Work that never says shows a bar that only moves.
    void SetDone(double fDone) { m_nPermille = static_cast<int>(fDone * 1000.0); }
    int DonePermille() const { return m_nPermille; }
    // Set once the user asked to stop: the work should end soon, leaving alone what it was
    // given, and its caller discards what it made.
    bool Cancelled() const { return m_bCancelled; }
    void Cancel() { m_bCancelled = true; }

private:
    std::atomic<int> m_nPermille{-1};
    std::atomic<bool> m_bCancelled{false};
};

enum class WorkEnd {
    Done,       // the work ran to its end, uncancelled
    Cancelled,  // the user cancelled while it ran; what it made is not to be used
    Refused,    // other work was running: this one did not start
};

// Runs work on a worker thread and returns once it has ended; meanwhile the window's events
// are handled. The work must not touch windows. An exception the work lets out is thrown
// again here, on the window's thread. One piece of work at a time.
WorkEnd RunBackgroundWork(CWnd& place, LPCSTR pszWhat,
                          const std::function<void(WorkProgress&)>& work);

bool IsBackgroundWorkRunning();
// Asks the running work to stop (Escape, 取消); nothing when none runs.
void CancelBackgroundWork();
