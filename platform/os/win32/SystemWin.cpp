#include <cerrno>
#include <cstring>

#include "platform/os/Errors.h"
#include "platform/os/System.h"
#include "platform/os/win32/Native.h"

DWORD GetVersion() {
    return 0x0006;  // 6.0 and later: the full-size records of the file dialog
}

namespace os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    std::vector<std::string> args = native::CommandLine();
    if (args.empty()) {
        args.assign(argv, argv + argc);
    }
    return args;
}

void UseBinaryStandardStreams() {
    native::BinaryStandardStreams();
}

void MarkProgramRunning() {
    // Without the mark the programs still run; only an uninstall meanwhile is not held back.
    native::HoldNamedMutex(kRunningMark);
}

const char* ErrorText(int nError) {
    // The words the Linux build prints, so that both builds say the same thing.
    struct Words {
        int nError;
        const char* psz;
    };
    static const Words kWords[] = {
        {EPERM, "Operation not permitted"},
        {ENOENT, "No such file or directory"},
        {EINTR, "Interrupted system call"},
        {EIO, "Input/output error"},
        {EBADF, "Bad file descriptor"},
        {EAGAIN, "Resource temporarily unavailable"},
        {EWOULDBLOCK, "Resource temporarily unavailable"},
        {ENOMEM, "Cannot allocate memory"},
        {EACCES, "Permission denied"},
        {EBUSY, "Device or resource busy"},
        {EEXIST, "File exists"},
        {EXDEV, "Invalid cross-device link"},
        {ENODEV, "No such device"},
        {ENOTDIR, "Not a directory"},
        {EISDIR, "Is a directory"},
        {EINVAL, "Invalid argument"},
        {EFBIG, "File too large"},
        {ENOSPC, "No space left on device"},
        {EROFS, "Read-only file system"},
        {EMLINK, "Too many links"},
        {EPIPE, "Broken pipe"},
        {ENAMETOOLONG, "File name too long"},
        {ENOSYS, "Function not implemented"},
        {ELOOP, "Too many levels of symbolic links"},
        {EOPNOTSUPP, "Operation not supported"},
        {ENOTSUP, "Operation not supported"},
        {ECANCELED, "Operation canceled"},
        {ESTALE, "Stale file handle"},
        {EDQUOT, "Disk quota exceeded"},
        // What a Windows user sees behind them, rather than a POSIX word that fits none.
        {EREADERHOLDS, "another program is reading it and does not let it be replaced"},
        {EHELDUNSHARED, "another program holds it without sharing it"},
    };
    for (const Words& words : kWords) {
        if (words.nError == nError) {
            return words.psz;
        }
    }
    return std::strerror(nError);
}

std::string UserName(uint32_t) {
    return {};
}

int UsableProcessors() {
    return native::UsableProcessors();
}

void AllowManyOpenFiles() {}

}  // namespace os
