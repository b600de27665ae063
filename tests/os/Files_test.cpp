#include "platform/os/Files.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <cerrno>
#include <cstring>

#include "tests/common/TempFiles.h"

namespace {

#ifdef _WIN32
const char* const kDevice = "NUL";
#else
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
        WriterLock writer(path);
        EXPECT_FALSE(writer.Locked());  // a writer is refused while the log is read
    }
    const HANDLE second = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(second, INVALID_HANDLE_VALUE);  // other readers are welcome
    CloseHandle(second);
    CloseHandle(reader);

    WriterLock writer(path);
    ASSERT_TRUE(writer.Locked());
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                          nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EBUSY));
}

TEST(FilesTest, OnlyRegularFilesOpen) {
    TempDir dir;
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
#endif
}

TEST(FilesTest, CreateNewNeverReplaces) {
    TempDir dir;
    const std::string path = dir.Path("t.dat");
    WriteBytes(path, Bytes{1, 2, 3});
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EEXIST));
    EXPECT_EQ(ReadBytes(path), (Bytes{1, 2, 3}));
}

TEST(FilesTest, FaultHookFailsTheChosenCall) {
    TempDir dir;
    const std::string path = dir.Path("f.dat");
    WriteBytes(path, Bytes(100, 7));
    os::SetFileFaultHook([](os::FileOp op, LPCSTR) { return op == os::FileOp::Read ? EIO : 0; });
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    uint8_t buffer[100];
    DWORD read = 1;
    EXPECT_FALSE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EIO));
    os::SetFileFaultHook(nullptr);
    EXPECT_TRUE(ReadFile(h, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 100u);
    EXPECT_TRUE(CloseHandle(h));
}

}  // namespace
