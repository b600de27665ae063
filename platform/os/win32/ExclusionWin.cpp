// Keeping other programs away from a file while it is replaced, the Windows way.
//
// The share mode the file is held with (read access, others may read or delete, never
// write) is enforced by the system for every program: while it is held a writer cannot
// open the file, and one that had it open already made the open fail. So there is no knock
// to wait for, and writers stay out until the handle is closed. A lock on a byte far past
// the end of the file, which no reader ever asks for, keeps a second replacer out.
#include "platform/os/Exclusion.h"

#include "platform/os/FaultPoint.h"
#include "platform/os/win32/Handles.h"
#include "platform/os/win32/Native.h"

namespace os {

using detail::Allowed;
using detail::Fail;
using detail::NativeOf;

BOOL LockExclusive(HANDLE h) {
    if (!Allowed(FileOp::Lock, nullptr)) {
        return FALSE;
    }
    if (const int error = detail::HoldForReading(h)) {
        return Fail(error);
    }
    const int error = detail::LockHeld(h);
    return error == 0 ? TRUE : Fail(error);
}

WritersResult KeepWritersOut(HANDLE) {
    if (!Allowed(FileOp::Lease, nullptr)) {
        return GetLastError() == EAGAIN ? WritersResult::WriterOpen : WritersResult::Unavailable;
    }
    return WritersResult::Held;
}

BOOL WritersStayedOut(HANDLE) {
    return Allowed(FileOp::CheckLease, nullptr) ? TRUE : FALSE;
}

WritersWait::WritersWait() = default;
WritersWait::~WritersWait() = default;

BOOL CanReplaceFile(HANDLE h) {
    if (!Allowed(FileOp::Flags, nullptr)) {
        return FALSE;
    }
    bool bReadOnly = false;
    const native::Handle n = NativeOf(h);
    if (!n || native::IsReadOnly(n, bReadOnly) != 0) {
        return TRUE;  // nothing known that could forbid it
    }
    return bReadOnly ? Fail(EPERM) : TRUE;
}

}  // namespace os
