// Work posted to a window from other threads: a queue per window, kept here by its handle,
// and one message of the program's range that wakes the window's thread to run it.
#include <windows.h>

#include <atomic>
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
    std::atomic<bool> bGone{
        false};  // set under the mutex; read without it where a race is harmless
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
    if (queue.bGone) {
        return;  // no lock for a window long gone
    }
    {
        const std::lock_guard<std::mutex> lock(queue.mutex);
        if (queue.bGone) {
            return;  // fn goes unrun, outside the lock
        }
        // One message wakes the window for all that is queued until its run takes them: a
        // thread posting fast cannot flood the window's message queue (which the system caps)
        // nor keep its loop from ever finding the queue empty.
        const bool bWake = queue.fns.empty();
        queue.fns.push_back(std::move(fn));
        if (bWake) {
            PostMessageW(queue.hWnd, kPostArrived, 0, 0);
        }
    }
}

void RunPosts(HWND hWnd) {
    const std::shared_ptr<PostQueue> pQueue = Find(hWnd);
    if (!pQueue) {
        return;
    }
    // What is queued now; what comes meanwhile wakes the window again.
    std::deque<std::function<void()>> fns;
    {
        const std::lock_guard<std::mutex> lock(pQueue->mutex);
        fns.swap(pQueue->fns);
    }
    for (std::function<void()>& fn : fns) {
        // Set on this thread when a post destroyed the window: the rest goes unrun. No lock:
        // a thread posting fast would make each look wait its turn.
        if (pQueue->bGone) {
            return;
        }
        fn();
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
