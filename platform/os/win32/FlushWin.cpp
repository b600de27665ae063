#include "platform/os/Files.h"

namespace os {

// Windows flushes a file whole or not at all: the final FlushFileBuffers does it all.
BOOL FlushFileRange(HANDLE, uint64_t, uint64_t) {
    return TRUE;
}

}  // namespace os
