// The system's handle inside one of the file layer's, for the Windows sources of this
// folder; null for a handle that was let go of (see MoveFileExA).
#pragma once

#include "platform/os/Files.h"
#include "platform/os/win32/Native.h"

namespace os::detail {

native::Handle NativeOf(HANDLE h);

}  // namespace os::detail
