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

// Large pages need a privilege that ordinary accounts lack; small ones serve.
void AdviseHugePages(void*, size_t) {}

uint64_t AvailableMemoryBytes() {
    return native::AvailableMemory();
}

void StartWithHugePageAllocator(char**) {}

}  // namespace os
