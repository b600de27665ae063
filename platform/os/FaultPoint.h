// The fault point that every file operation of this folder passes, shared by its sources.
#pragma once

#include "platform/os/Files.h"

namespace os::detail {

// True when the test hook, if any, lets the operation go ahead; otherwise the error it
// chose is the thread's last error and errno.
bool Allowed(FileOp op, LPCSTR pszPath, unsigned nMode = 0);
// Records a failure as the last error and errno; returns FALSE.
BOOL Fail(int error);

int ToFd(HANDLE h);
// Called before a descriptor is closed: a lease taken on it is gone with it.
void ForgetLease(int fd);
HANDLE ToHandle(int fd);

}  // namespace os::detail
