/*
 * Puts a replaceable hook in front of file operations and keeps each thread's last error. Allowed
 * is asked before the real call; a nonzero errno value from the hook goes through Fail, which sets
 * both error stores, and the operation is given up. The hook is one global without a lock, so it
 * must not be changed while other threads do file work.
 */
#include <cerrno>
#include <utility>

#include "platform/os/FaultPoint.h"
#include "platform/os/Memory.h"

namespace {

thread_local DWORD t_lastError = 0;
os::FileCallHook g_callHook;

}  // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD dwError) {
    t_lastError = dwError;
}

namespace os {

const char* FileOpName(FileOp op) {
    switch (op) {
        case FileOp::Open:
            return "open";
        case FileOp::Size:
            return "size";
        case FileOp::Read:
            return "read";
        case FileOp::Write:
            return "write";
        case FileOp::Flush:
            return "flush";
        case FileOp::Close:
            return "close";
        case FileOp::Rename:
            return "rename";
        case FileOp::Link:
            return "link";
        case FileOp::Delete:
            return "delete";
        case FileOp::SyncDirectory:
            return "sync-directory";
        case FileOp::CreateTemp:
            return "create-temp";
        case FileOp::CopyIdentity:
            return "copy-identity";
        case FileOp::Lock:
            return "lock";
        case FileOp::Lease:
            return "lease";
        case FileOp::CheckLease:
            return "check-lease";
        case FileOp::SameFile:
            return "same-file";
        case FileOp::Flags:
            return "flags";
        case FileOp::Allocate:
            return "allocate";
        case FileOp::Exchange:
            return "exchange";
        case FileOp::Facts:
            return "facts";
        case FileOp::Resolve:
            return "resolve";
        case FileOp::List:
            return "list";
    }
    // With no default case above, the compiler can warn about an enumerator that has no name.
    return "?";
}

void SetFileCallHook(FileCallHook hook) {
    g_callHook = std::move(hook);
}

void SetFileFaultHook(FileFaultHook hook) {
    // Wrapped in the lambda below, an empty hook would leave g_callHook set, and Allowed would
    // call it instead of passing.
    if (!hook) {
        g_callHook = nullptr;
        return;
    }
    g_callHook = [hook = std::move(hook)](const FileCall& call) {
        return hook(call.op, call.pszPath);
    };
}

// A whole log's memory is a file operation for the fault point: a repair must meet its lack
// as it meets a failed read.
Block AllocateBytes(size_t nBytes) {
    if (!detail::Allowed(FileOp::Allocate, nullptr)) {
        return nullptr;
    }
    Block p = AllocateWorkBytes(nBytes);
    // A null block thus comes with an error set: the hook's choice from Allowed, or ENOMEM here.
    if (!p) {
        detail::Fail(ENOMEM);
    }
    return p;
}

namespace detail {

bool Allowed(FileOp op, LPCSTR pszPath, unsigned nMode) {
    if (!g_callHook) {
        return true;
    }
    // pszPath may be null, as AllocateBytes passes it, so a hook must check before reading it.
    const int error = g_callHook(FileCall{op, pszPath, nMode});
    if (error != 0) {
        Fail(error);
        return false;
    }
    return true;
}

// Success does not clear the error here, so it has meaning only after a failure.
BOOL Fail(int error) {
    t_lastError = static_cast<DWORD>(error);
    errno = error;
    return FALSE;
}

}  // namespace detail
}  // namespace os
