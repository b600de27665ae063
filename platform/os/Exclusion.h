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
// open of the file holds it. On Windows a handle open for writing is held for reading from
// then on (no more writes through it), so that another repair can open the file to find it
// locked.
BOOL LockExclusive(HANDLE h);

enum class WritersResult {
    Held,         // no writer has the file open; one that opens it now is noticed
    WriterOpen,   // somebody has the file open for writing
    Unavailable,  // not the file's owner, or the file system grants no leases
};
// Watches for writers of the file behind h, which must be open for reading only, until it
// is closed: here with a read lease. A writer that knocks is let in at once (a logger that
// waits misses samples): the lease is given up the moment the kernel tells (SIGIO), and
// WritersStayedOut says so from then on. SIGIO is caught for good, so that it can never end
// the process; where the program caught it itself, the writer waits until WritersStayedOut
// has looked or the descriptor is closed.
WritersResult KeepWritersOut(HANDLE h);
// True while no writer has opened the file since KeepWritersOut.
BOOL WritersStayedOut(HANDLE h);

// While one exists, a writer that knocks on a lease of this thread waits at its open
// instead of being let in, so that a step and the look at the lease after it are one.
class WritersWait {
public:
    WritersWait();
    ~WritersWait();
    WritersWait(const WritersWait&) = delete;
    WritersWait& operator=(const WritersWait&) = delete;

private:
    bool m_bBlocked = false;
};

// Fails with EPERM when the file behind h is immutable or append-only, so that it cannot be
// replaced or renamed; file systems without such flags always pass.
BOOL CanReplaceFile(HANDLE h);

}  // namespace os
