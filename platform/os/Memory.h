// Large blocks of memory for whole logs and the work done on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace os {

struct BlockDeleter {
    void operator()(uint8_t* p) const noexcept;
};
// A block of AllocateBytes or AllocateWorkBytes; released as it goes.
using Block = std::unique_ptr<uint8_t[], BlockDeleter>;

// A block of nBytes, or null when there is not enough memory (ENOMEM as the last error).
// Passes the file layer's fault point as FileOp::Allocate. Blocks of 2 MiB and more lie on
// huge pages where the system gives them: a 4 KiB page costs a fault of its own the first
// time it is touched, and for a whole log those faults cost more than reading it.
Block AllocateBytes(size_t nBytes);

// The same without the fault point, for work space inside one step that reports its own
// lack of memory: the fault tests count the file layer's operations, and these are none.
Block AllocateWorkBytes(size_t nBytes);

// The memory a block of nBytes from AllocateBytes or AllocateWorkBytes holds once it is
// touched whole: a large block is whole huge pages, its last one included.
uint64_t BlockBytes(uint64_t nBytes);

// Asks for huge pages for the untouched memory at p, of another allocator's block (a
// vector's): a hint, small pages serve where it is refused.
void AdviseHugePages(void* p, size_t nBytes);

// What this process can still be given without swapping, or being killed or refused: the
// tightest of the system's own estimate for the machine (page cache that can be dropped
// included), the room under the memory limits of the control groups (Linux) or the job
// (Windows) the process runs in, and the room under its own limits of address space and data.
// UINT64_MAX when none of them says. A container or a service with a memory cap sees its cap
// here, not the machine's free memory, which the kernel would let it touch only to kill it.
uint64_t AvailableMemoryBytes();

// Lets every thread of the process allocate from one heap. A thread of its own heap would
// reserve tens of MiB of address space, which a limit of it (ulimit -v) counts against what
// the work may have; threads that allocate little lose nothing by sharing. Before any
// thread is started. Nothing on Windows, whose heaps reserve as they grow.
void ShareOneHeap();

// Memory promised to one piece of work, in a ledger the whole process shares. The system's
// figure of what it can give shows only the pages work has touched, so two threads that each
// weigh their need against it alone may together take more than there is; a claim makes the
// second one count the first one's promise as well. The touched part of a claim is in both
// the system's figure and the ledger, so the rule never refuses what would fit with no other
// claim: it only makes large pieces of work take turns. Released when it goes.
class MemoryClaim {
public:
    enum class Outcome {
        Held,       // nBytes fit beside every other claim
        TooLittle,  // nBytes do not fit even alone
        GaveUp,     // mayWait said to stop waiting
    };

    MemoryClaim() = default;
    ~MemoryClaim();
    MemoryClaim(MemoryClaim&& other) noexcept;
    MemoryClaim& operator=(MemoryClaim&& other) noexcept;
    MemoryClaim(const MemoryClaim&) = delete;
    MemoryClaim& operator=(const MemoryClaim&) = delete;

    // Lets go of what this claim held, then claims nBytes: held at once when they fit in
    // available() beside the other claims; too little when they do not fit in available()
    // alone; otherwise waits until another claim is released and weighs again with a fresh
    // available(). While it waits it asks mayWait now and then (by default: until a stop or a
    // terminal's pause is requested), and gives up when told to. Claims made on the calling
    // thread are not the others': a thread never waits for itself (a thread holds one claim
    // at a time in practice, so the exception costs nothing). available() is called with the
    // ledger locked and must not claim; UINT64_MAX from it (nothing says) holds at once.
    Outcome Claim(uint64_t nBytes, const std::function<uint64_t()>& available,
                  const std::function<bool()>& mayWait = {});
    void Release();
    uint64_t Bytes() const { return m_nBytes; }

private:
    uint64_t m_nBytes = 0;
    std::thread::id m_thread;  // whose claim it is, wherever it goes
};

#ifndef _WIN32
// A process's limits of address space and data (RLIMIT_AS, RLIMIT_DATA), UINT64_MAX for none.
struct ProcessMemoryLimits {
    uint64_t nAddressSpace = UINT64_MAX;
    uint64_t nData = UINT64_MAX;
};

// AvailableMemoryBytes as read from a copy of the system's files under pszRoot ("" for the
// real ones: pszRoot + "/proc/meminfo", "/proc/self/cgroup", "/proc/self/mountinfo",
// "/proc/self/status", and the control groups where mountinfo mounts them), with the limits
// given in place of the process's own.
uint64_t AvailableMemoryBytesUnder(const char* pszRoot, const ProcessMemoryLimits& limits);
#endif

// Makes the C library's allocator put its large blocks on huge pages too (the blocks of
// other libraries: the list's per-row tables inside Qt), for the whole process. The
// allocator reads that setting only when a program starts, so the program is started once
// more with it, in place of this one, and this call then does not return; when the setting
// is there already (or the user set it either way), or the start fails, it returns.
void StartWithHugePageAllocator(char** argv);

}  // namespace os
