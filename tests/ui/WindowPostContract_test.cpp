// Posts back to a window's thread, the same on every backend: work posted from other
// threads runs on the window's thread, in posting order, between its events; once the
// window is gone nothing posted to it runs, whether posted before or after. Built into the
// Linux suite and the Windows suite.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/ui/WindowPost.h"
#include "tests/ui/PostContract.h"
#include "tests/ui/WndContract.h"

namespace {

using namespace wnd_contract;

// Turns of the event loop until done says so, for at most a few seconds.
template <class Done>
bool RunEventsUntil(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        RunPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

class WindowPostContract : public testing::Test {
protected:
    void SetUp() override {
        m_hWnd = MakeWindow();
        ASSERT_NE(m_hWnd, nullptr);
        ASSERT_TRUE(m_window.Attach(m_hWnd));
    }
    void TearDown() override {
        if (m_window.GetSafeHwnd() != nullptr) {
            m_window.DestroyWindow();
        }
        RunPendingEvents();
    }

    HWND m_hWnd = nullptr;
    CWnd m_window;
};

TEST_F(WindowPostContract, AWindowlessObjectGivesAnEmptyPost) {
    CWnd none;
    const WindowPost post = WindowPost::For(none);
    EXPECT_FALSE(post);
    post.Post([] { FAIL() << "an empty post ran"; });  // nothing happens
    EXPECT_FALSE(WindowPost());
}

// From threads of their own, several posters at once: each post runs once, on the window's
// thread, in the order its poster posted, and none before the loop runs.
TEST_F(WindowPostContract, RunsOnTheWindowsThreadInOrderOnce) {
    const WindowPost post = WindowPost::For(m_window);
    ASSERT_TRUE(post);
    constexpr int kPosters = 4;
    constexpr int kPosts = 200;
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<std::vector<int>> ran(kPosters);
    std::atomic<int> nRan{0};
    std::atomic<int> nElsewhere{0};
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&, p] {
            for (int i = 0; i < kPosts; ++i) {
                post.Post([&, p, i] {
                    nElsewhere += std::this_thread::get_id() != windowThread;
                    ran[p].push_back(i);
                    ++nRan;
                });
            }
        });
    }
    for (std::thread& poster : posters) {
        poster.join();
    }
    EXPECT_EQ(nRan.load(), 0);  // nothing runs outside the loop
    ASSERT_TRUE(RunEventsUntil([&] { return nRan.load() == kPosters * kPosts; }));
    RunPendingEvents();
    EXPECT_EQ(nRan.load(), kPosters * kPosts);
    EXPECT_EQ(nElsewhere.load(), 0);
    for (int p = 0; p < kPosters; ++p) {
        ASSERT_EQ(ran[p].size(), static_cast<size_t>(kPosts));
        for (int i = 0; i < kPosts; ++i) {
            EXPECT_EQ(ran[p][i], i);
        }
    }
    // A post from the window's own thread waits for the loop too.
    bool bRan = false;
    post.Post([&] { bRan = true; });
    EXPECT_FALSE(bRan);
    ASSERT_TRUE(RunEventsUntil([&] { return bRan; }));
}

// What was posted and not yet run when the window went, and what is posted after, is let
// go without running; the work it held is released.
TEST_F(WindowPostContract, NothingRunsOnceTheWindowIsGone) {
    const WindowPost post = WindowPost::For(m_window);
    ASSERT_TRUE(post);
    std::atomic<int> nRan{0};
    const auto pHeld = std::make_shared<int>(7);
    std::thread([&] {
        for (int i = 0; i < 50; ++i) {
            post.Post([&nRan, pHeld] { ++nRan; });
        }
    }).join();
    ASSERT_TRUE(m_window.DestroyWindow());
    EXPECT_FALSE(NativeExists(m_hWnd));
    std::thread([&] { post.Post([&nRan, pHeld] { ++nRan; }); }).join();
    post.Post([&nRan] { ++nRan; });
    for (int i = 0; i < 20; ++i) {
        RunPendingEvents();
    }
    EXPECT_EQ(nRan.load(), 0);
    EXPECT_EQ(pHeld.use_count(), 1);  // no copy of the work is kept
}

// A post that outlives its window by far, posted to from a thread while the window goes.
TEST_F(WindowPostContract, PostingWhileTheWindowGoesIsSafe) {
    WindowPost post = WindowPost::For(m_window);
    ASSERT_TRUE(post);
    std::atomic<bool> bStop{false};
    std::atomic<int> nRan{0};
    std::thread poster([&] {
        while (!bStop) {
            post.Post([&nRan] { ++nRan; });
            // As fast as a thread posts, yet giving the processor up between posts: a lock
            // taken again at once can starve the window's thread of it on a busy machine.
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(RunEventsUntil([&] { return nRan.load() > 10; }));
    ASSERT_TRUE(m_window.DestroyWindow());
    const int nAtEnd = nRan.load();
    for (int i = 0; i < 20; ++i) {
        RunPendingEvents();
    }
    bStop = true;
    poster.join();
    RunPendingEvents();
    EXPECT_EQ(nRan.load(), nAtEnd);
}

}  // namespace
