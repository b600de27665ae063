// Work posted to a window from other threads: a queue per window, kept here by its handle,
// and one message of the program's range that wakes the window's thread to run it.
#include <windows.h>

#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {

struct PostQueue {
    std::mutex mutex;
    HWND hWnd = nullptr;
    bool bGone = false;
    std::deque<std::function<void()>> fns;
};

namespace {

std::mutex g_queuesMutex;
std::unordered_map<HWND, std::shared_ptr<PostQueue>> g_queues;

std::shared_ptr<PostQueue> Find(HWND hWnd) {
    const std::lock_guard<std::mutex> lock(g_queuesMutex);
    const auto it = g_queues.find(hWnd);
    return it == g_queues.end() ? nullptr : it->second;
}

}  // namespace

std::shared_ptr<PostQueue> PostQueueOf(Window hWnd) {
    if (hWnd == nullptr || !::IsWindow(H(hWnd)) || Subclass(H(hWnd)) == nullptr) {
        return nullptr;  // its messages must come through the native side's procedure
    }
    const std::lock_guard<std::mutex> lock(g_queuesMutex);
    std::shared_ptr<PostQueue>& pQueue = g_queues[H(hWnd)];
    if (!pQueue) {
        pQueue = std::make_shared<PostQueue>();
        pQueue->hWnd = H(hWnd);
    }
    return pQueue;
}

void PostTo(PostQueue& queue, std::function<void()> fn) {
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.bGone) {
            return;  // fn goes unrun, outside the lock
        }
        queue.fns.push_back(std::move(fn));
        // One message per post: a run takes whatever is queued, so a message may find none.
        PostMessageW(queue.hWnd, kPostArrived, 0, 0);
    }
}

void RunPosts(HWND hWnd) {
    const std::shared_ptr<PostQueue> pQueue = Find(hWnd);
    if (!pQueue) {
        return;
    }
    for (;;) {
        std::function<void()> fn;
        {
            const std::lock_guard<std::mutex> lock(pQueue->mutex);
            if (pQueue->bGone || pQueue->fns.empty()) {
                return;
            }
            fn = std::move(pQueue->fns.front());
            pQueue->fns.pop_front();
        }
        fn();  // may destroy the window: the loop then finds the queue gone
    }
}

void ForgetPosts(HWND hWnd) {
    std::shared_ptr<PostQueue> pQueue;
    {
        const std::lock_guard<std::mutex> lock(g_queuesMutex);
        const auto it = g_queues.find(hWnd);
        if (it == g_queues.end()) {
            return;
        }
        pQueue = std::move(it->second);
        g_queues.erase(it);
    }
    std::deque<std::function<void()>> dropped;
    {
        const std::lock_guard<std::mutex> lock(pQueue->mutex);
        pQueue->bGone = true;
        dropped.swap(pQueue->fns);
    }
}

}  // namespace native
