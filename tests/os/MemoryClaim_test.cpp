#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include "platform/os/Memory.h"
#include "platform/os/Signals.h"

namespace {

using Outcome = os::MemoryClaim::Outcome;

std::function<uint64_t()> Fixed(uint64_t nAvailable) {
    return [nAvailable] { return nAvailable; };
}

// A claim made on a thread of its own: another's, to the test's thread.
os::MemoryClaim ClaimElsewhere(uint64_t nBytes) {
    os::MemoryClaim claim;
    std::thread([&] { EXPECT_EQ(claim.Claim(nBytes, Fixed(UINT64_MAX)), Outcome::Held); }).join();
    return claim;
}

// What fits beside the other claims is held at once, what does not fit alone is refused at
// once, and only what fits alone but not beside them waits (here: gives up when first asked).
TEST(MemoryClaimTest, WeighsBesideOtherThreadsClaims) {
    const struct {
        const char* name;
        uint64_t nOthers;  // claimed on another thread
        uint64_t nOwn;     // claimed before on this one
        uint64_t nAvailable;
        uint64_t nBytes;
        Outcome outcome;
    } cases[] = {
        {"fits alone", 0, 0, 100, 100, Outcome::Held},
        {"too much alone", 0, 0, 100, 101, Outcome::TooLittle},
        {"fits beside another", 40, 0, 100, 60, Outcome::Held},
        {"fits alone, not beside another", 40, 0, 100, 61, Outcome::GaveUp},
        {"too much even alone, beside another", 40, 0, 100, 101, Outcome::TooLittle},
        {"this thread's own claim is not another's", 0, 40, 100, 61, Outcome::Held},
        {"the system does not say", UINT64_MAX / 2, 0, UINT64_MAX, UINT64_MAX - 1, Outcome::Held},
        {"nothing asked", 100, 0, 100, 0, Outcome::Held},
    };
    for (const auto& c : cases) {
        const os::MemoryClaim others = ClaimElsewhere(c.nOthers);
        os::MemoryClaim own;
        ASSERT_EQ(own.Claim(c.nOwn, Fixed(UINT64_MAX)), Outcome::Held) << c.name;
        bool bAsked = false;
        os::MemoryClaim claim;
        EXPECT_EQ(claim.Claim(c.nBytes, Fixed(c.nAvailable), [&] { return bAsked = true, false; }),
                  c.outcome)
            << c.name;
        EXPECT_EQ(bAsked, c.outcome == Outcome::GaveUp) << c.name;
        EXPECT_EQ(claim.Bytes(), c.outcome == Outcome::Held ? c.nBytes : 0) << c.name;
    }
}

// A claim that fits only alone waits for another's release, then weighs again with what the
// system has then; a stop request ends the wait.
TEST(MemoryClaimTest, WaitsForARelease) {
    const struct {
        const char* name;
        bool bStop;                // instead of the release
        uint64_t nAvailableAfter;  // the system's figure from the release on
        Outcome outcome;
    } cases[] = {
        {"room after the release", false, 100, Outcome::Held},
        {"less memory after the release", false, 50, Outcome::TooLittle},
        {"a stop request", true, 100, Outcome::GaveUp},
    };
    for (const auto& c : cases) {
        std::atomic<uint64_t> nAvailable{100};
        os::MemoryClaim first;
        ASSERT_EQ(first.Claim(60, Fixed(100)), Outcome::Held) << c.name;
        std::atomic<bool> bDone{false};
        Outcome outcome = Outcome::Held;
        os::MemoryClaim second;
        std::thread waiter([&] {
            // The stop is looked at by the claim's own rule.
            outcome = second.Claim(60, [&] { return nAvailable.load(); });
            bDone = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(bDone) << c.name << ": did not wait";
        if (c.bStop) {
            os::RequestStop();
        } else {
            nAvailable = c.nAvailableAfter;
            first.Release();
        }
        waiter.join();
        os::ClearStopRequest();
        EXPECT_EQ(outcome, c.outcome) << c.name;
        EXPECT_EQ(second.Bytes(), c.outcome == Outcome::Held ? 60u : 0u) << c.name;
    }
}

}  // namespace
