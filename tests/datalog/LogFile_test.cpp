#include "datalog/LogFile.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

struct Refusal {
    bool bRead = false;
    int nError = 0;
    int nReadCalls = 0;
    bool bBlock = false;
    LogContents contents;
};

// Reads the file at path whole with the need given, counting the reads it makes.
Refusal ReadWithNeed(const std::string& path, const MemoryNeed& need, int nAllocateError = 0) {
    Refusal result;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
        result.nReadCalls += op == os::FileOp::Read;
        return op == os::FileOp::Allocate ? nAllocateError : 0;
    });
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        result.bRead = ReadWholeLog(h, result.contents, result.nError, kMaxLogBytes, {}, need);
        CloseHandle(h);
    }
    os::SetFileFaultHook(nullptr);
    result.bBlock = result.contents.pBytes != nullptr;
    return result;
}

// The work's need is weighed against what the system can give before anything is allocated
// or read; a refusal says both figures, for the message that names them.
TEST(ReadWholeLogTest, MemoryIsWeighedBeforeTheRead) {
    TempDir dir;
    const std::string path = dir.Path("n_M.dat");
    WriteBytes(path, Bytes(1000, 0x5A));
    const uint64_t nAvailable = os::AvailableMemoryBytes();
    ASSERT_LT(nAvailable, UINT64_MAX - 1) << "the system says what it can give";
    uint64_t nSizeTold = 0;
    const struct {
        const char* name;
        MemoryNeed need;
        int nAllocateError;
        bool bRead;
        uint64_t nNeeded;  // told in the refusal
    } cases[] = {
        {"the file alone", {}, 0, true, 0},
        {"a need that fits", [&](uint64_t n) { return nSizeTold = n, 3 * n; }, 0, true, 0},
        {"a need past what the system has", [](uint64_t) { return UINT64_MAX - 1; }, 0, false,
         UINT64_MAX - 1},
        {"the block refused after all", [](uint64_t n) { return 2 * n; }, ENOMEM, false, 2000},
    };
    for (const auto& c : cases) {
        const Refusal result = ReadWithNeed(path, c.need, c.nAllocateError);
        EXPECT_EQ(result.bRead, c.bRead) << c.name;
        if (c.bRead) {
            EXPECT_EQ(result.contents.nDelivered, 1000u) << c.name;
            EXPECT_EQ(result.contents.nMemoryNeeded, 0u) << c.name;
            continue;
        }
        EXPECT_EQ(result.nError, ENOMEM) << c.name;
        EXPECT_EQ(result.nReadCalls, 0) << c.name;
        EXPECT_FALSE(result.bBlock) << c.name;
        EXPECT_EQ(result.contents.nMemoryNeeded, c.nNeeded) << c.name;
        // What the system could give, as it said it a moment before.
        EXPECT_GT(result.contents.nMemoryAvailable, 0u) << c.name;
        EXPECT_LT(result.contents.nMemoryAvailable, UINT64_MAX) << c.name;
    }
    EXPECT_EQ(nSizeTold, 1000u);
}

// Whether a claim of the system's whole figure, made on another thread, would be held at
// once: not while a claim of this thread is live.
bool NothingElseClaimed() {
    bool bHeld = false;
    std::thread([&] {
        const uint64_t nAvailable = os::AvailableMemoryBytes();
        os::MemoryClaim probe;
        bHeld = probe.Claim(
                    nAvailable, [&] { return nAvailable; }, [] { return false; }) ==
                os::MemoryClaim::Outcome::Held;
    }).join();
    return bHeld;
}

// The read claims its need for as long as the contents live; a need that fits only alone
// waits for another thread's claim, asking onPiece whether to go on, and nothing is read
// when it says no.
TEST(ReadWholeLogTest, NeedIsClaimedBesideOtherThreads) {
    TempDir dir;
    const std::string path = dir.Path("c_M.dat");
    WriteBytes(path, Bytes(1000, 0x5A));
    {
        const Refusal result = ReadWithNeed(path, {});
        ASSERT_TRUE(result.bRead) << result.nError;
        EXPECT_EQ(result.contents.claim.Bytes(), 1000u);
        EXPECT_FALSE(NothingElseClaimed());
    }
    EXPECT_TRUE(NothingElseClaimed());

    os::MemoryClaim other;  // more than there is, as far as anybody else can tell
    std::thread([&] { other.Claim(UINT64_MAX / 2, [] { return UINT64_MAX - 1; }); }).join();
    ASSERT_EQ(other.Bytes(), UINT64_MAX / 2);
    std::vector<size_t> told;
    const ReadProgress onPiece = [&](size_t nRead, size_t) {
        told.push_back(nRead);
        return false;
    };
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    LogContents contents;
    int nError = 0;
    EXPECT_FALSE(ReadWholeLog(h, contents, nError, kMaxLogBytes, onPiece));
    CloseHandle(h);
    EXPECT_EQ(nError, ECANCELED);
    EXPECT_EQ(told, std::vector<size_t>{0});
    EXPECT_FALSE(contents.pBytes);
    EXPECT_EQ(contents.claim.Bytes(), 0u);
}

#ifndef _WIN32
// Under an address space limit a log that would not fit is refused before its block is
// asked for, with the limit's room as what is available; nothing is read. In a child, whose
// limit goes with it.
TEST(ReadWholeLogTest, AddressSpaceLimitRefusesBeforeTheRead) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUARNEL_SANITIZE)
    GTEST_SKIP() << "the sanitizers' runtime maps far more address space than any limit allows";
#endif
    TempDir dir;
    const std::string path = dir.Path("big_M.dat");
    { std::ofstream out(path, std::ios::binary); }
    std::filesystem::resize_file(path, 100 * kMiB);  // sparse: nothing to write
    const pid_t pid = fork();
    if (pid == 0) {
        uint64_t nMapped = 0;
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmSize:", 0) == 0) {
                nMapped = std::stoull(line.substr(7)) * 1024;
            }
        }
        const rlim_t nLimit = nMapped + 64 * kMiB;
        const rlimit limit{nLimit, nLimit};
        if (nMapped == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(10);
        }
        const Refusal result = ReadWithNeed(path, {});
        _exit(result.bRead                                   ? 11
              : result.nError != ENOMEM                      ? 12
              : result.nReadCalls != 0                       ? 13
              : result.contents.nMemoryNeeded != 100 * kMiB  ? 14
              : result.contents.nMemoryAvailable > 64 * kMiB ? 15
              : result.contents.nMemoryAvailable < 32 * kMiB ? 16
                                                             : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    // 10: no limit set; 11: read; 12: another error; 13: reads made; 14, 15, 16: the figures.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
#endif

}  // namespace
