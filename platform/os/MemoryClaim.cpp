// The process's ledger of memory promised to work that runs at the same time.
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>

#include "platform/os/Memory.h"
#include "platform/os/Signals.h"

namespace os {

namespace {

// A stop or a pause is a flag that a signal handler sets, and it wakes nobody: a waiting
// claim looks at it this often.
constexpr auto kLookForStopEvery = std::chrono::milliseconds(50);

struct Ledger {
    std::mutex mutex;
    std::condition_variable released;
    uint64_t nReleases = 0;  // so that a wait tells a release from a timeout
    uint64_t nTotal = 0;
    std::map<std::thread::id, uint64_t> byThread;  // threads with a claim, and how much
};

// Never destroyed: a claim may be released by an object that outlives the statics.
Ledger& TheLedger() {
    static Ledger* const pLedger = new Ledger;
    return *pLedger;
}

}  // namespace

MemoryClaim::~MemoryClaim() {
    Release();
}

MemoryClaim::MemoryClaim(MemoryClaim&& other) noexcept
    : m_nBytes(other.m_nBytes), m_thread(other.m_thread) {
    other.m_nBytes = 0;
}

MemoryClaim& MemoryClaim::operator=(MemoryClaim&& other) noexcept {
    if (this != &other) {
        Release();
        m_nBytes = other.m_nBytes;
        m_thread = other.m_thread;
        other.m_nBytes = 0;
    }
    return *this;
}

MemoryClaim::Outcome MemoryClaim::Claim(uint64_t nBytes, const std::function<uint64_t()>& available,
                                        const std::function<bool()>& mayWait) {
    Release();
    if (nBytes == 0) {
        return Outcome::Held;  // nothing to wait for
    }
    Ledger& ledger = TheLedger();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(ledger.mutex);
    for (;;) {
        const uint64_t nAvailable = available();
        if (nBytes > nAvailable) {
            return Outcome::TooLittle;
        }
        const auto mine = ledger.byThread.find(self);
        const uint64_t nOthers = ledger.nTotal - (mine == ledger.byThread.end() ? 0 : mine->second);
        if (nAvailable == UINT64_MAX || nOthers <= nAvailable - nBytes) {
            try {
                ledger.byThread[self] += nBytes;
            } catch (const std::bad_alloc&) {
                return Outcome::TooLittle;
            }
            ledger.nTotal += nBytes;
            m_nBytes = nBytes;
            m_thread = self;
            return Outcome::Held;
        }
        // Fits alone, not beside the others: the next release may make room.
        const uint64_t nSeen = ledger.nReleases;
        while (ledger.nReleases == nSeen) {
            lock.unlock();  // mayWait may take its time (a look at the log's lease)
            const bool bWait = mayWait ? mayWait() : !StopRequested() && !PauseRequested();
            lock.lock();
            if (!bWait) {
                return Outcome::GaveUp;
            }
            if (ledger.nReleases == nSeen) {
                ledger.released.wait_for(lock, kLookForStopEvery);
            }
        }
    }
}

void MemoryClaim::Release() {
    if (m_nBytes == 0) {
        return;
    }
    Ledger& ledger = TheLedger();
    {
        const std::lock_guard lock(ledger.mutex);
        const auto held = ledger.byThread.find(m_thread);
        held->second -= m_nBytes;
        if (held->second == 0) {
            ledger.byThread.erase(held);
        }
        ledger.nTotal -= m_nBytes;
        ++ledger.nReleases;
    }
    m_nBytes = 0;
    ledger.released.notify_all();
}

}  // namespace os
