// Large blocks of memory for whole logs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace os {

// A block of nBytes, or null when there is not enough memory (ENOMEM as the last error).
// Passes the file layer's fault point as FileOp::Allocate.
std::unique_ptr<uint8_t[]> AllocateBytes(size_t nBytes);

}  // namespace os
