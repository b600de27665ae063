// Keeping other programs away from a file while it is replaced, the Linux way.
//
// A read lease (F_SETLEASE) is granted only while nobody has the file open for writing, and
// a writer that opens it afterwards is held at its open while the kernel tells the holder
// (SIGIO), until the holder lets go. An exclusive flock, which needs no write access, keeps
// a second replacer out. Neither is mandatory for programs that take no part, so the path is
// also checked to still name the opened file before anything is replaced.
#pragma once

#include "platform/os/Files.h"

namespace os {

// An exclusive flock on h, taken without waiting: fails with EWOULDBLOCK while another
// open of the file holds it.
BOOL LockExclusive(HANDLE h);

enum class LeaseResult {
    Held,         // no writer has the file open; one that opens it now is held and noticed
    WriterOpen,   // somebody has the file open for writing
    Unavailable,  // not the file's owner, or the file system grants no leases
};
// Takes a read lease on h, which must be open for reading only; it goes with the
// descriptor's close. SIGIO, the kernel's notice that a writer knocks, is caught for good,
// so that it can never end the process.
LeaseResult TakeReadLease(HANDLE h);
// True while the lease is held and no writer is waiting for it.
BOOL LeaseIntact(HANDLE h);

// True when pszPath (following links) names the file behind h; false with ESTALE when it
// names another file, or with the error of the lookup.
BOOL PathNamesFile(LPCSTR pszPath, HANDLE h);

// Fails with EPERM when the file behind h is immutable or append-only, so that it cannot be
// replaced or renamed; file systems without such flags always pass.
BOOL CanReplaceFile(HANDLE h);

}  // namespace os
