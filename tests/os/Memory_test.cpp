#include "platform/os/Memory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/os/Files.h"

namespace {

// Every byte asked for is there, on either side of the huge-page size.
TEST(MemoryTest, BlocksHoldWhatWasAsked) {
    for (const size_t nBytes :
         {size_t{0}, size_t{1}, (size_t{1} << 21) - 1, size_t{1} << 21, size_t{22000000}}) {
        for (const auto allocate : {os::AllocateBytes, os::AllocateWorkBytes}) {
            const os::Block block = allocate(nBytes);
            ASSERT_TRUE(block) << nBytes;
            std::memset(block.get(), 0xA5, nBytes);
            if (nBytes > 0) {
                EXPECT_EQ(block[0], 0xA5) << nBytes;
                EXPECT_EQ(block[nBytes - 1], 0xA5) << nBytes;
            }
        }
    }
}

// Sizes that no memory holds, whose rounding up to whole huge pages would wrap to a small
// block: null and ENOMEM, nothing thrown.
TEST(MemoryTest, ImpossibleSizesAreRefused) {
    for (const size_t nBytes : {SIZE_MAX, SIZE_MAX - (size_t{1} << 20), SIZE_MAX / 2 + 1}) {
        for (const auto allocate : {os::AllocateBytes, os::AllocateWorkBytes}) {
            errno = 0;
            EXPECT_FALSE(allocate(nBytes)) << nBytes;
            EXPECT_EQ(errno, ENOMEM) << nBytes;
        }
    }
}

// Only the block for a whole log is a file operation: the fault tests that fail it must not
// fail the repair's work space as well.
TEST(MemoryTest, OnlyLogBlocksPassTheFaultPoint) {
    os::SetFileFaultHook(
        [](os::FileOp op, LPCSTR) { return op == os::FileOp::Allocate ? ENOMEM : 0; });
    const os::Block logBlock = os::AllocateBytes(100);
    const int nError = errno;
    const os::Block workBlock = os::AllocateWorkBytes(100);
    os::SetFileFaultHook(nullptr);
    EXPECT_FALSE(logBlock);
    EXPECT_EQ(nError, ENOMEM);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOMEM));
    EXPECT_TRUE(workBlock);
}

}  // namespace
