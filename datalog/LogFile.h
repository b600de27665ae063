// Reading a whole log into memory, shared by the listing and the repair.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/os/Files.h"
#include "platform/os/Memory.h"

struct LogContents {
    os::Block pBytes;
    size_t nSize = 0;       // the file's size when it was opened
    size_t nDelivered = 0;  // bytes the read delivered: nSize unless the file shrank
};

// Files of 4 GiB or more: no reader could hold their records.
inline constexpr uint64_t kMaxLogBytes = 0xFFFFFFFFu;

// Reads the open file h whole, a few MiB at a time. False, with errno in nError, when the size
// cannot be had (EFBIG: more than nMaxBytes, found before anything is read), the block
// cannot be allocated (ENOMEM) or the read fails.
bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError, uint64_t nMaxBytes = kMaxLogBytes);
