// Large blocks of memory for whole logs and the work done on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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
