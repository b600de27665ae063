// The held folder's Windows half: how a path is resolved into the folder and a name, a swap
// over a file this process holds, and the hidden attribute that goes with work names.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folder.h"
#include "tests/common/TempFiles.h"
#include "tests/common/WindowsAttributes.h"

namespace {

class FolderWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directory(PathOfUtf8(folder));
        WriteBytes(log, former);
    }
    void TearDown() override { std::filesystem::current_path(workingDirectory); }

    // The held folder of the log, asserted open.
    os::Folder Hold() {
        os::Folder held;
        char szName[256];
        os::LinkWalk walk;
        EXPECT_TRUE(os::OpenFolderOf(log.c_str(), held, szName, sizeof szName, walk))
            << os::ErrorText(static_cast<int>(GetLastError()));
        return held;
    }

    // Renames without the layer, which leaves attributes as they are.
    void RenameAsIs(const std::string& from, const std::string& to) {
        std::filesystem::rename(PathOfUtf8(dir.Path("logs/" + from)),
                                PathOfUtf8(dir.Path("logs/" + to)));
    }

    const std::filesystem::path workingDirectory = std::filesystem::current_path();
    TempDir dir;
    std::string folder = dir.Path("logs");
    std::string log = folder + "\\a_X.dat";
    Bytes former = Bytes(24, 1);
};

// Relative paths against the working directory, ".." without looking, either separator:
// the folder's path is absolute and the name the file's own.
TEST_F(FolderWindowsTest, PathsResolveToTheFolderAndTheName) {
    std::filesystem::current_path(dir.Root());
    const struct {
        const char* scenario;
        std::string path;
    } cases[] = {
        {"absolute", log},
        {"with forward slashes", Utf8OfPath(dir.Root().generic_u8string()) + "/logs/a_X.dat"},
        {"through a folder that is not there, and back", folder + "\\none\\..\\a_X.dat"},
        {"relative to the working directory", "logs\\a_X.dat"},
        {"relative, with a dot", ".\\logs\\.\\a_X.dat"},
    };
    for (const auto& c : cases) {
        os::Folder held;
        char szName[256];
        os::LinkWalk walk;
        ASSERT_TRUE(os::OpenFolderOf(c.path.c_str(), held, szName, sizeof szName, walk))
            << c.scenario << ": " << os::ErrorText(static_cast<int>(GetLastError()));
        EXPECT_EQ(std::string(held.Path()), folder) << c.scenario;
        EXPECT_STREQ(szName, "a_X.dat") << c.scenario;
        EXPECT_EQ(walk.nLinks, 0) << c.scenario;
        char szPath[kMaxPathBytes];
        ASSERT_TRUE(held.PathOf(szName, szPath, sizeof szPath));
        EXPECT_EQ(std::string(szPath), log) << c.scenario;
    }
}

TEST_F(FolderWindowsTest, PathsThatNameNoFileInAFolderAreRefused) {
    const struct {
        const char* scenario;
        std::string path;
        size_t nName;
        DWORD error;
    } cases[] = {
        {"no path", "", 256, ENOENT},
        {"a missing log", folder + "\\b_X.dat", 256, ENOENT},
        {"a missing folder", dir.Path("none\\a_X.dat"), 256, ENOENT},
        {"a path that ends in its folder", folder + "\\", 256, EISDIR},
        {"a name longer than the room for it", log, 4, ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        os::Folder held;
        char szName[256];
        os::LinkWalk walk;
        EXPECT_FALSE(os::OpenFolderOf(c.path.c_str(), held, szName, c.nName, walk)) << c.scenario;
        EXPECT_EQ(GetLastError(), c.error) << c.scenario;
        EXPECT_FALSE(held.IsOpen()) << c.scenario;
    }
}

// A file this process holds for reading is replaced, where the file system refuses to
// replace an open file as well: the hold reads on in the former file, and no name of the
// former file stays once the hold lets go.
TEST_F(FolderWindowsTest, ReplacingAHeldFileKeepsItHeld) {
    const os::Folder held = Hold();
    const HANDLE hLog = os::OpenInFolder(held, "a_X.dat", GENERIC_READ, FILE_SHARE_READ,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(hLog, INVALID_HANDLE_VALUE);
    uint8_t first[8] = {};
    DWORD dwRead = 0;
    ASSERT_TRUE(ReadFile(hLog, first, sizeof first, &dwRead, nullptr));

    const Bytes repaired(24, 2);
    WriteBytes(folder + "\\.a_X.dat.new", repaired);
    ASSERT_TRUE(os::RenameInFolder(held, ".a_X.dat.new", "a_X.dat", MOVEFILE_REPLACE_EXISTING))
        << os::ErrorText(static_cast<int>(GetLastError()));
    EXPECT_EQ(ReadBytes(log), repaired);
    EXPECT_FALSE(IsHidden(log));

    uint8_t rest[32] = {};
    ASSERT_TRUE(ReadFile(hLog, rest, sizeof rest, &dwRead, nullptr));
    EXPECT_EQ(dwRead, former.size() - sizeof first);
    EXPECT_EQ(Bytes(rest, rest + dwRead), Bytes(former.begin() + sizeof first, former.end()));
    os::FileFacts facts;
    ASSERT_TRUE(os::GetNameFactsInFolder(held, "a_X.dat", facts));
    EXPECT_FALSE(os::NameIsFile(held, "a_X.dat", hLog));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ESTALE));

    CloseHandle(hLog);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(PathOfUtf8(folder))) {
        names.push_back(Utf8OfPath(e.path().filename()));
    }
    EXPECT_EQ(names, std::vector<std::string>{"a_X.dat"});
}

// A work name carries the hidden attribute itself (not only wine's rule for names with a
// leading dot): it stays when the name is changed without the layer. Renamed by the layer
// to a name without the dot, the file loses it.
TEST_F(FolderWindowsTest, WorkNamesCarryTheHiddenAttribute) {
    const os::Folder held = Hold();
    const HANDLE hLog = os::OpenInFolder(held, "a_X.dat", GENERIC_READ, FILE_SHARE_READ,
                                         OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT);
    ASSERT_NE(hLog, INVALID_HANDLE_VALUE);

    // Created under a work name, with the log's identity copied onto it.
    const HANDLE hNew = os::CreatePrivateFile(held, ".a_X.dat.new");
    ASSERT_NE(hNew, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(os::CopyFileIdentity(hLog, hNew));
    CloseHandle(hNew);
    CloseHandle(hLog);
    RenameAsIs(".a_X.dat.new", "created");
    EXPECT_TRUE(IsHidden(folder + "\\created"));

    // Made again over the hidden name it had.
    RenameAsIs("created", ".a_X.dat.new");
    const HANDLE hAgain =
        os::OpenInFolder(held, ".a_X.dat.new", GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
    EXPECT_NE(hAgain, INVALID_HANDLE_VALUE) << os::ErrorText(static_cast<int>(GetLastError()));
    CloseHandle(hAgain);

    // Renamed to a name without the dot, and back under one.
    ASSERT_TRUE(os::RenameInFolder(held, ".a_X.dat.new", "b_X.dat", 0));
    EXPECT_FALSE(IsHidden(folder + "\\b_X.dat"));
    ASSERT_TRUE(os::RenameInFolder(held, "b_X.dat", ".a_X.dat.bak.old", 0));
    RenameAsIs(".a_X.dat.bak.old", "renamed");
    EXPECT_TRUE(IsHidden(folder + "\\renamed"));

    // A rename that fails leaves the file as it was, visible or hidden.
    CloseHandle(os::CreatePrivateFile(held, ".taken"));
    EXPECT_FALSE(os::RenameInFolder(held, "a_X.dat", ".taken", 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EEXIST));
    EXPECT_FALSE(IsHidden(log));
    EXPECT_FALSE(os::RenameInFolder(held, ".taken", "a_X.dat", 0));
    RenameAsIs(".taken", "taken");
    EXPECT_TRUE(IsHidden(folder + "\\taken"));
}

// Every call of the held folder passes the fault point, with the folder's path or the path
// of the name it acts on, so that the repair's fault tests reach each of its steps.
TEST_F(FolderWindowsTest, EveryCallPassesTheFaultPoint) {
    const os::Folder held = Hold();
    std::vector<std::pair<os::FileOp, std::string>> calls;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
        calls.emplace_back(op, pszPath ? pszPath : "");
        return EIO;
    });
    os::FileFacts facts;
    EXPECT_EQ(os::OpenInFolder(held, "a_X.dat", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0),
              INVALID_HANDLE_VALUE);
    EXPECT_FALSE(os::RenameInFolder(held, "a_X.dat", "b", 0));
    EXPECT_FALSE(os::LinkInFolder(held, "c", "a_X.dat"));
    EXPECT_FALSE(os::DeleteInFolder(held, "a_X.dat"));
    EXPECT_FALSE(os::GetNameFactsInFolder(held, "a_X.dat", facts));
    EXPECT_FALSE(os::NameIsFile(held, "a_X.dat", INVALID_HANDLE_VALUE));
    EXPECT_FALSE(os::SyncFolder(held));
    EXPECT_EQ(os::CreateUnnamedFile(held), INVALID_HANDLE_VALUE);
    EXPECT_EQ(os::CreatePrivateFile(held, ".d"), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(os::LinkOpenFile(INVALID_HANDLE_VALUE, held, "e"));
    EXPECT_FALSE(os::ExchangeFiles(held, "a_X.dat", "f"));
    os::SetFileFaultHook(nullptr);
    const std::vector<std::pair<os::FileOp, std::string>> expected = {
        {os::FileOp::Open, log},
        {os::FileOp::Rename, folder + "\\b"},
        {os::FileOp::Link, folder + "\\c"},
        {os::FileOp::Delete, log},
        {os::FileOp::Facts, log},
        {os::FileOp::SameFile, log},
        {os::FileOp::SyncDirectory, folder},
        {os::FileOp::CreateTemp, folder},
        {os::FileOp::CreateTemp, folder + "\\.d"},
        {os::FileOp::Link, folder + "\\e"},
        {os::FileOp::Exchange, folder + "\\f"},
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(ReadBytes(log), former);
}

}  // namespace
