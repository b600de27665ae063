// The system's handle inside one of the file layer's, for the Windows sources of this
// folder; null for a handle that was let go of (see MoveFileExA).
#pragma once

#include "platform/os/Files.h"
#include "platform/os/win32/Native.h"

namespace os::detail {

native::Handle NativeOf(HANDLE h);

// Turns a handle open for writing into one that holds the file as a reader does (others may
// read, never write): a handle that writes would make every other open of the file fail,
// before another repair could even find the file locked.
int HoldForReading(HANDLE h);

}  // namespace os::detail
