// Reading a whole log into memory, shared by the listing and the repair.
#pragma once

#include <functional>

#include <cstddef>
#include <cstdint>

#include "platform/os/Files.h"
#include "platform/os/Memory.h"

struct LogContents {
    os::Block pBytes;
    size_t nSize = 0;       // the file's size when it was opened
    size_t nDelivered = 0;  // bytes the read delivered: nSize unless the file shrank
    // When the read was refused for want of memory (ENOMEM): what the work would need, and
    // what the system could give (0 when it does not say).
    uint64_t nMemoryNeeded = 0;
    uint64_t nMemoryAvailable = 0;
    // The memory the work on these bytes was promised, theirs included: other threads' work
    // counts it until the contents go, or until the work lets go of it.
    os::MemoryClaim claim;
};

// The memory that the work on a file of nSize bytes needs, the file's contents included.
using MemoryNeed = std::function<uint64_t(uint64_t nSize)>;

// Files of 4 GiB or more: no reader could hold their records.
inline constexpr uint64_t kMaxLogBytes = 0xFFFFFFFFu;

// Told the bytes read so far and the file's size after each piece; false stops the read.
using ReadProgress = std::function<bool(size_t nRead, size_t nSize)>;

// Reads the open file h whole, a few MiB at a time. False, with errno in nError, when the size
// cannot be had (EFBIG: more than nMaxBytes, found before anything is read), the block
// cannot be allocated or need (the file's size when not given) is more than the system can
// give (ENOMEM), the read fails, or onPiece stopped it (ECANCELED). Need that would fit
// alone but not beside what other threads' reads were promised waits until they let go,
// asking onPiece (0 bytes read) now and then whether to go on; without onPiece, until a stop
// or a terminal's pause is requested.
bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError, uint64_t nMaxBytes = kMaxLogBytes,
                  const ReadProgress& onPiece = {}, const MemoryNeed& need = {});
