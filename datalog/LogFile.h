// Reading a whole log into memory, shared by the listing and the repair.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/os/Files.h"

struct LogContents {
    std::unique_ptr<uint8_t[]> pBytes;
    size_t nSize = 0;       // the file's size when it was opened
    size_t nDelivered = 0;  // bytes the read delivered: nSize unless the file shrank
};

// Reads the open file h whole with one call. False, with errno in nError, when the size
// cannot be had, the block cannot be allocated or the read fails; files of 4 GiB or more
// count as such a failure, since no reader could hold their records.
bool ReadWholeLog(HANDLE h, LogContents& contents, int& nError);
