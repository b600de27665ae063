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

#ifndef _WIN32
// The open(2) flags of a CreateFileA request.
int OpenFlags(DWORD dwAccess, DWORD dwDisposition, DWORD dwAttributes);
// Finishes an open of fd (negative: the open failed, errno tells) as CreateFileA does: only
// regular files, blocking from here on, and the lock that keeps writers or readers out.
HANDLE Opened(int fd, DWORD dwAccess, DWORD dwShareMode);
}  // namespace os::detail

struct stat;
namespace os::detail {
FileFacts FactsOf(const struct stat& st);
#endif

}  // namespace os::detail
