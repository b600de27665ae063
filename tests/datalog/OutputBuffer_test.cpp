#include "datalog/OutputBuffer.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "tests/common/TempFiles.h"

namespace {

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// Writes text through the buffer, in pieces so that several flushes reach the file.
int WriteText(OutputBuffer& out, const std::string& text) {
    constexpr size_t kPiece = 1000;
    for (size_t at = 0; at < text.size(); at += kPiece) {
        out.Append(text.data() + at, std::min(kPiece, text.size() - at));
    }
    return 0;
}

class WriteFileWholeTest : public ::testing::Test {
protected:
    void TearDown() override { os::SetFileFaultHook(nullptr); }

    TempDir m_dir;
};

// Where the file goes and what stands there before: the whole text arrives under the name
// as given, replacing an earlier file, and its part does not stay.
TEST_F(WriteFileWholeTest, WholeFileTakesTheNameGiven) {
    // Longer than a block, so that the text reaches the file in more than one write.
    std::string big;
    for (int i = 0; big.size() <= OutputBuffer::kCapacity; ++i) {
        big += "row " + std::to_string(i) + ",甲,乙\r\n";
    }
    // Past 260 characters (and bytes) of old Windows programs.
    const std::string deep = std::string(100, 'd') + "/" + std::string(100, 'e') + "/" +
                             "資料夾資料夾資料夾資料夾資料夾資料夾資料夾資料夾資料夾資料夾";
    const struct {
        const char* name;
        std::string folder;  // made first, under the temporary directory
        std::string file;
        const char* earlier;  // the file's former contents, or nullptr for none
        std::string text;
    } cases[] = {
        {"a new file", "", "rows.csv", nullptr, "a,b\r\n1,2\r\n"},
        {"over an earlier export", "", "rows.csv", "older and longer contents\r\n", "a\r\n"},
        {"an empty file", "", "empty.csv", "earlier\r\n", ""},
        {"into a folder with Chinese in its name", "匯出資料", "rows.csv", nullptr, "x\r\n"},
        {"a Chinese name", "", "匯出.csv", "舊的\r\n", "新的\r\n"},
        {"a path past the old length limit", deep, "記錄記錄記錄記錄記錄記錄記錄記錄.csv", "old",
         "new\r\n"},
        {"more than a block", "", "big.csv", "old", big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.folder.empty() ? m_dir.Path("") : m_dir.Path(c.folder);
        std::filesystem::create_directories(PathOfUtf8(folder));
        const std::string path = Utf8OfPath(PathOfUtf8(folder) / PathOfUtf8(c.file));
        if (c.folder == deep) {
            ASSERT_GT(path.size(), 260u);
        }
        if (c.earlier != nullptr) {
            WriteBytes(path, Bytes(c.earlier, c.earlier + std::strlen(c.earlier)));
        }
        ASSERT_EQ(
            WriteFileWhole(path.c_str(), [&](OutputBuffer& out) { return WriteText(out, c.text); }),
            0);
        EXPECT_EQ(Text(ReadBytes(path)), c.text);
        EXPECT_FALSE(std::filesystem::exists(PathOfUtf8(path + ".part")));
        std::filesystem::remove(PathOfUtf8(path));
    }
}

// Whatever step fails, the earlier file keeps its contents, no part stays beside it, and the
// caller hears the step's own error.
TEST_F(WriteFileWholeTest, FailureLeavesTheEarlierFileAndNoPart) {
    const struct {
        const char* name;
        os::FileOp failingOp;
        int nInjected;    // 0: no step of the layer fails
        int nWriteGives;  // what the caller's write gives
        bool bThrows;     // the caller's write runs out of memory
        int nExpected;
    } cases[] = {
        {"the part cannot be made", os::FileOp::Open, EACCES, 0, false, EACCES},
        {"the disk is full", os::FileOp::Write, ENOSPC, 0, false, ENOSPC},
        {"the flush fails", os::FileOp::Flush, EIO, 0, false, EIO},
        {"the close fails", os::FileOp::Close, EDQUOT, 0, false, EDQUOT},
        {"the rename fails", os::FileOp::Rename, EACCES, 0, false, EACCES},
        {"the caller cancels", os::FileOp::Open, 0, ECANCELED, false, ECANCELED},
        {"the caller runs out of memory", os::FileOp::Open, 0, 0, true, ENOMEM},
    };
    const std::string path = m_dir.Path("匯出.csv");
    const Bytes earlier = {'o', 'l', 'd', '\r', '\n'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, earlier);
        os::SetFileFaultHook(
            [&](os::FileOp op, LPCSTR) { return op == c.failingOp ? c.nInjected : 0; });
        const int nError = WriteFileWhole(path.c_str(), [&](OutputBuffer& out) {
            WriteText(out, std::string(3 * OutputBuffer::kCapacity / 2, 'n'));
            if (c.bThrows) {
                throw std::bad_alloc();
            }
            return c.nWriteGives;
        });
        os::SetFileFaultHook(nullptr);
        EXPECT_EQ(nError, c.nExpected);
        EXPECT_EQ(ReadBytes(path), earlier);
        EXPECT_EQ(m_dir.Names(), std::vector<std::string>{"匯出.csv"});
    }
}

TEST_F(WriteFileWholeTest, MissingFolderGivesItsErrorAndMakesNothing) {
    const std::string path = m_dir.Path("沒有這個資料夾/rows.csv");
    EXPECT_EQ(WriteFileWhole(path.c_str(), [](OutputBuffer& out) { return WriteText(out, "a"); }),
              ENOENT);
    EXPECT_TRUE(m_dir.Names().empty());
}

#ifndef _WIN32
// A new export gets what any new file gets: read and write for everybody the user's mask
// allows, as the C library's fopen gave it.
TEST_F(WriteFileWholeTest, NewFileGetsTheUsersMask) {
    const mode_t former = umask(027);
    const std::string path = m_dir.Path("rows.csv");
    const int nError =
        WriteFileWhole(path.c_str(), [](OutputBuffer& out) { return WriteText(out, "a"); });
    umask(former);
    ASSERT_EQ(nError, 0);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
#endif

}  // namespace
