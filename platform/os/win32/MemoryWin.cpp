// The job object's limits need <windows.h>, which this source may include: Memory.h brings
// none of the layer's Win32-shaped names that would clash with it.
#include <windows.h>
// after <windows.h>, on which it stands
#include <psapi.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/os/Memory.h"
#include "platform/os/win32/Native.h"

namespace os {

void BlockDeleter::operator()(uint8_t* p) const noexcept {
    std::free(p);
}

Block AllocateWorkBytes(size_t nBytes) {
    if (nBytes > static_cast<size_t>(PTRDIFF_MAX)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = std::malloc(nBytes ? nBytes : 1);
    if (!p) {
        errno = ENOMEM;
    }
    return Block(static_cast<uint8_t*>(p));
}

uint64_t BlockBytes(uint64_t nBytes) {
    return nBytes;
}

// Large pages need a privilege that ordinary accounts lack; small ones serve.
void AdviseHugePages(void*, size_t) {}

namespace {

uint64_t RoomUnder(uint64_t nLimit, uint64_t nUsed) {
    return nLimit > nUsed ? nLimit - nUsed : 0;
}

// The room under the memory limits of the job object the process runs in (a service host's,
// a container's, a sandbox's), which ends the process's allocations there whatever the
// machine has free; UINT64_MAX outside a job or when it sets none. The job's other processes'
// use is not to be had cheaply, so a limit on the whole job counts this process's use alone.
uint64_t RoomInJob() {
    BOOL bInJob = FALSE;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    if (!IsProcessInJob(GetCurrentProcess(), nullptr, &bInJob) || !bInJob ||
        !QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info,
                                   nullptr)) {
        return UINT64_MAX;
    }
    const DWORD dwFlags = info.BasicLimitInformation.LimitFlags;
    if ((dwFlags & (JOB_OBJECT_LIMIT_PROCESS_MEMORY | JOB_OBJECT_LIMIT_JOB_MEMORY)) == 0) {
        return UINT64_MAX;
    }
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    const uint64_t nUsed =
        K32GetProcessMemoryInfo(GetCurrentProcess(),
                                reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                sizeof counters)
            ? counters.PrivateUsage
            : 0;
    uint64_t nRoom = UINT64_MAX;
    if (dwFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) {
        nRoom = std::min<uint64_t>(nRoom, RoomUnder(info.ProcessMemoryLimit, nUsed));
    }
    if (dwFlags & JOB_OBJECT_LIMIT_JOB_MEMORY) {
        nRoom = std::min<uint64_t>(nRoom, RoomUnder(info.JobMemoryLimit, nUsed));
    }
    return nRoom;
}

}  // namespace

uint64_t AvailableMemoryBytes() {
    return std::min(native::AvailableMemory(), RoomInJob());
}

void StartWithHugePageAllocator(char**) {}

void ShareOneHeap() {}

}  // namespace os
