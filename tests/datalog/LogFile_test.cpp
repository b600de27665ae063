#include "datalog/LogFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstddef>
#include <string>

#include "tests/common/TempFiles.h"

namespace {

constexpr size_t kMiB = size_t{1} << 20;

// A large log is read a piece at a time; whatever the pieces, the block holds the file's
// bytes in order, and a file that changes size meanwhile delivers what was there.
TEST(ReadWholeLogTest, PiecesMakeTheWholeFile) {
    const struct {
        const char* name;
        size_t nSize;
        int nResizeAtRead;  // the read call (from 1) before which the file gets nResizeTo bytes
        size_t nResizeTo;
        size_t nDelivered;
    } cases[] = {
        {"empty", 0, 0, 0, 0},
        {"less than a piece", 1000, 0, 0, 1000},
        {"two whole pieces", 8 * kMiB, 0, 0, 8 * kMiB},
        {"pieces and a tail", 9 * kMiB + 5, 0, 0, 9 * kMiB + 5},
#ifndef _WIN32  // on Windows nobody may change the size of a file the reader holds
        {"shrinks before the second piece", 9 * kMiB + 5, 2, 5 * kMiB + 3, 5 * kMiB + 3},
        {"shrinks to a piece's end", 9 * kMiB + 5, 2, 4 * kMiB, 4 * kMiB},
        {"grows before the last piece", 9 * kMiB + 5, 3, 12 * kMiB, 9 * kMiB + 5},
#endif
    };
    TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.Path("p_M.dat");
        Bytes bytes(c.nSize);
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(i * 7 + i / 4096);  // no piece looks like another
        }
        WriteBytes(path, bytes);
        int nReads = 0;
        os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
            if (op == os::FileOp::Read && ++nReads == c.nResizeAtRead) {
#ifndef _WIN32
                EXPECT_EQ(truncate(path.c_str(), static_cast<off_t>(c.nResizeTo)), 0);
#endif
            }
            return 0;
        });
        const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << c.name;
        LogContents contents;
        int nError = 0;
        const bool bRead = ReadWholeLog(h, contents, nError);
        os::SetFileFaultHook(nullptr);
        CloseHandle(h);
        ASSERT_TRUE(bRead) << c.name << ": error " << nError;
        EXPECT_EQ(contents.nSize, c.nSize) << c.name;
        ASSERT_EQ(contents.nDelivered, c.nDelivered) << c.name;
        EXPECT_TRUE(Bytes(contents.pBytes.get(), contents.pBytes.get() + c.nDelivered) ==
                    Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(c.nDelivered)))
            << c.name;
    }
}

}  // namespace
