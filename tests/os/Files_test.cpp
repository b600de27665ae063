/*
 * Exercises the Win32-style file calls on real files in a temporary directory: who may share a
 * file, what may be opened, creation without replacing, copying of a mode, and failures injected
 * by a hook. Refusals are checked in two steps, first the result and then GetLastError, which is
 * expected to hold errno values such as EBUSY. The error has to be read right after the failing
 * call, before another call can change it.
 */
#include "platform/os/Files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>

#include "tests/common/TempFiles.h"

namespace {

#ifdef _WIN32
const char* const kDevice = "NUL";
#else
// Opens without trouble at system level, so the refusal has to come from a check of the file's
// type.
const char* const kDevice = "/dev/null";
#endif

TEST(FilesTest, ReadersAndWritersKeepEachOtherOut) {
    TempDir dir;
    const std::string path = dir.Path("a_X.dat");
    WriteBytes(path, Bytes(10, 1));

    const HANDLE reader = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    {
        // The inner block ends this attempt before the next reader opens, so the two cannot affect
        // each other.
        WriterLock writer(path);
        EXPECT_FALSE(writer.Locked());  // a writer is refused while the log is read
    }
    const HANDLE second = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);  // other readers are welcome
    CloseHandle(second);
    // Both readers must be closed before the writer below can get its lock.
    CloseHandle(reader);

    WriterLock writer(path);
    ASSERT_TRUE(writer.Locked());
    // The exclusion works the other way too: while the writer holds the file, even a reader
    // willing to share is refused.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBUSY));
}

TEST(FilesTest, OnlyRegularFilesOpen) {
    TempDir dir;
    // An empty name under the directory means the directory itself, hence EISDIR, while a path
    // that is empty altogether names nothing and gives ENOENT.
    const struct {
        std::string path;
        DWORD error;
    } cases[] = {
        {dir.Path("missing"), ENOENT},
        {dir.Path(""), EISDIR},
        {kDevice, ENODEV},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CreateFileA(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr),
                  INVALID_HANDLE_VALUE)
            << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
#ifndef _WIN32
    mkfifo(dir.Path("fifo").c_str(), 0600);  // opening must not wait for a writer
    EXPECT_EQ(CreateFileA(dir.Path("fifo").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                          OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    // A socket does not open at all; it is no file either, not "no such device".
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir.Path("socket");
    // sun_path is a fixed array and strcpy also writes the terminator, so the path must be
    // strictly shorter.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding is what creates the socket's entry in the file system.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(CreateFileA(socketPath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          0, nullptr),
              INVALID_HANDLE_VALUE);
    // On Linux, opening a socket fails with ENXIO, so the expected ENODEV must be set in its
    // place.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENODEV));
    close(sock);
#endif
}

#ifndef _WIN32
// Some file systems (FAT through FUSE) refuse every change of mode, to the mode a file has
// too. Copying a mode the new file has already is then no failure; another mode still is.
// The refusal is a seccomp filter in a child, so the test needs no such file system.
TEST(FilesTest, ModeAlreadyRightNeedsNoChange) {
    TempDir dir;
    // The new file is always put at 0600. A source of 0600 then needs no change and copies; one of
    // 0644 needs a change, which is refused.
    const struct {
        const char* scenario;
        mode_t mode;
        bool bCopied;
    } cases[] = {
        {"the same mode", 0600, true},
        {"another mode", 0644, false},
    };
    for (const auto& c : cases) {
        const std::string from = dir.Path("from");
        const std::string to = dir.Path("to");
        // Both cases use the same names, and CREATE_NEW would fail on a file left by the first.
        std::remove(from.c_str());
        std::remove(to.c_str());
        WriteBytes(from, {1, 2, 3});
        ASSERT_EQ(chmod(from.c_str(), c.mode), 0);
        // A seccomp filter cannot be removed once it is installed, so it may only hit a child
        // process.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const HANDLE hFrom = CreateFileA(from.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
            const HANDLE hTo =
                CreateFileA(to.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            if (hFrom == INVALID_HANDLE_VALUE || hTo == INVALID_HANDLE_VALUE ||
                fchmod(static_cast<int>(reinterpret_cast<intptr_t>(hTo)), 0600) != 0) {
                _exit(3);
            }
            // Loads the number of the system call. If it is fchmod, the next instruction fails it
            // with ENOSYS; otherwise the jump skips one instruction and the call is allowed.
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fchmod, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]),
                               filter};
            // Without the no-new-privileges flag, an unprivileged process may not install a
            // filter.
            if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
                _exit(4);
            }
            const bool bCopied = os::CopyFileIdentity(hFrom, hTo) != FALSE;
            // The exit code is the child's only report: 0 copied, 1 refused with the filter's
            // error, 2 failed otherwise; 3 and 4 are failures of the setup. _exit leaves out the
            // exit handlers inherited from the test program.
            _exit(bCopied ? 0 : GetLastError() == ENOSYS ? 1 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 4) {
            GTEST_SKIP() << "no seccomp filters here";
        }
        // Asking for exactly 1 makes sure that the copy failed through the refused change of mode
        // and not for another reason.
        EXPECT_EQ(WEXITSTATUS(status), c.bCopied ? 0 : 1) << c.scenario;
    }
}
#endif

TEST(FilesTest, CreateNewNeverReplaces) {
    TempDir dir;
    const std::string path = dir.Path("t.dat");
    WriteBytes(path, Bytes{1, 2, 3});
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EEXIST));
    // The refused open must not have emptied the file either.
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
}

TEST(FilesTest, FaultHookFailsTheChosenCall) {
    TempDir dir;
    const std::string path = dir.Path("f.dat");
    WriteBytes(path, Bytes(100, 7));
    // The hook gets each operation and returns the error to fail it with, or 0 to let it through.
    // Failing only Read lets the open below succeed.
    os::SetFileFaultHook([](os::FileOp op, LPCSTR) { return op == os::FileOp::Read ? EIO : 0; });
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint8_t buffer[100];
    // Starts at 1 so that the 0 checked below must have been written by the failing call.
    DWORD read = 1;
    EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EIO));
    os::SetFileFaultHook(nullptr);
    // The same handle now gives all 100 bytes, so the failed read neither moved the position nor
    // spoiled the handle.
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 100u);
    EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
