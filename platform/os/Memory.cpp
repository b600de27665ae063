#include "platform/os/Memory.h"

#include <new>

#include "platform/os/FaultPoint.h"

namespace os {

using detail::Allowed;
using detail::Fail;

std::unique_ptr<uint8_t[]> AllocateBytes(size_t nBytes) {
    if (!Allowed(FileOp::Allocate, nullptr)) {
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> p(new (std::nothrow) uint8_t[nBytes ? nBytes : 1]);
    if (!p) {
        Fail(ENOMEM);
    }
    return p;
}

}  // namespace os
