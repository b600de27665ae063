// Work beside the window, the same on every backend: one piece at a time, on a worker
// thread, while the window's events are handled; the backend gives the event loop, the
// panel and the commands that wait (BackgroundWorkBackend.h).
#include "platform/ui/BackgroundWork.h"

#include <chrono>
#include <exception>
#include <memory>
#include <thread>

#include "platform/ui/BackgroundWorkBackend.h"

namespace {

// Shorter work ends before anything is shown: no flash of a bar for a quick sort.
constexpr std::chrono::milliseconds kShowAfter{300};
// How often the wait looks at the work's progress.
constexpr int kLookMs = 20;

WorkProgress* g_pRunning = nullptr;

// Handles the window's events until the work has ended, or the program quits.
void WaitFor(const std::atomic<bool>& bEnded, const WorkProgress& progress, HWND hPlace,
             LPCSTR pszWhat) {
    const workpanel::CommandsWait wait(hPlace, IDCANCEL);
    std::unique_ptr<workpanel::Panel> pPanel;
    const auto start = std::chrono::steady_clock::now();
    workpanel::PumpUntil(kLookMs, [&] {
        if (bEnded) {
            return true;
        }
        if (pPanel == nullptr && std::chrono::steady_clock::now() - start >= kShowAfter) {
            pPanel = workpanel::ShowPanel(hPlace, pszWhat != nullptr ? pszWhat : "");
        }
        if (pPanel != nullptr) {
            pPanel->Update(progress.DonePermille());
        }
        return false;
    });
}

}  // namespace

WorkEnd RunBackgroundWork(CWnd& place, LPCSTR pszWhat,
                          const std::function<void(WorkProgress&)>& work) {
    if (g_pRunning != nullptr) {
        return WorkEnd::Refused;
    }
    WorkProgress progress;
    g_pRunning = &progress;
    std::atomic<bool> bEnded{false};
    std::exception_ptr error;
    std::thread worker;
    try {
        worker = std::thread([&] {
            try {
                work(progress);
            } catch (...) {
                error = std::current_exception();
            }
            bEnded = true;
            workpanel::Wake();
        });
        WaitFor(bEnded, progress, place.GetSafeHwnd(), pszWhat);
    } catch (...) {
        // No thread, or the wait failed: the work is stopped before its state goes.
        progress.Cancel();
        if (worker.joinable()) {
            worker.join();
        }
        g_pRunning = nullptr;
        throw;
    }
    // A quit request ends the wait early; the work still has to end before its state goes.
    worker.join();
    g_pRunning = nullptr;
    if (error) {
        std::rethrow_exception(error);
    }
    return progress.Cancelled() ? WorkEnd::Cancelled : WorkEnd::Done;
}

bool IsBackgroundWorkRunning() {
    return g_pRunning != nullptr;
}

void CancelBackgroundWork() {
    if (g_pRunning != nullptr) {
        g_pRunning->Cancel();
    }
}
