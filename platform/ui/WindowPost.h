// Work that runs beside the window without holding it: a worker thread hands its result
// back to the window's thread through a post, which runs there between the window's events.
// Unlike RunBackgroundWork, nothing waits: the user goes on working meanwhile.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Wnd.h"

// A way back to one window's thread, made on that thread and handed to a worker. Posting
// is safe from any thread; what is posted runs on the window's thread, in posting order,
// and is dropped without running once the window is gone.
class WindowPost {
public:
    // For the window (its window must exist); an empty post when it has none.
    static WindowPost For(CWnd& window);

    WindowPost() = default;
    explicit operator bool() const { return m_pLink != nullptr; }
    void Post(std::function<void()> fn) const;

    struct Link;  // the backend's

private:
    std::shared_ptr<Link> m_pLink;
};
