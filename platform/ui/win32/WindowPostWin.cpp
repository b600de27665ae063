// Posts back to a window's thread on Windows: the native side's queue of the window, which a
// message of the program's range drains on the window's thread.
#include "platform/ui/WindowPost.h"
#include "platform/ui/win32/Native.h"

struct WindowPost::Link {
    std::shared_ptr<native::PostQueue> pQueue;
};

WindowPost WindowPost::For(CWnd& window) {
    WindowPost post;
    std::shared_ptr<native::PostQueue> pQueue = native::PostQueueOf(window.GetSafeHwnd());
    if (pQueue) {
        post.m_pLink = std::make_shared<Link>(Link{std::move(pQueue)});
    }
    return post;
}

void WindowPost::Post(std::function<void()> fn) const {
    if (m_pLink && fn) {
        native::PostTo(*m_pLink->pQueue, std::move(fn));
    }
}
