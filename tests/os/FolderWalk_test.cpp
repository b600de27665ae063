// The walk through a held folder: its names listed with what they stand for, subfolders
// opened by name and never through a link, a folder that stays the one opened, and a
// second handle that outlives the first. The same cases on both platforms, where each
// can make the fixture: wine answers a symbolic link's creation without making one.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Folder.h"
#include "tests/common/TempFiles.h"

#ifdef _WIN32
extern "C" __declspec(dllimport) unsigned char __stdcall CreateSymbolicLinkW(
    const wchar_t* pszLink, const wchar_t* pszTarget, unsigned long dwFlags);
#endif

namespace {

#ifdef _WIN32
const char* const kSeparator = "\\";
#else
const char* const kSeparator = "/";
#endif

// A symbolic link at link to target (relative to the link's folder); false where none
// could be made.
bool MakeLink(const std::string& target, const std::string& link, bool bFolder) {
    std::error_code ec;
#ifdef _WIN32
    constexpr unsigned long kFolder = 0x1;
    constexpr unsigned long kUnprivileged = 0x2;  // developer mode: no administrator needed
    CreateSymbolicLinkW(PathOfUtf8(link).c_str(), PathOfUtf8(target).c_str(),
                        (bFolder ? kFolder : 0) | kUnprivileged);
    // Wine says it made the link and makes nothing: only a link that is there counts.
    return std::filesystem::exists(PathOfUtf8(link), ec);
#else
    (void)bFolder;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
#endif
}

const char* TypeName(os::FolderEntry::Type type) {
    switch (type) {
        case os::FolderEntry::Type::File:
            return "file";
        case os::FolderEntry::Type::Folder:
            return "folder";
        case os::FolderEntry::Type::Link:
            return "link";
        default:
            return "other";
    }
}

using Listing = std::vector<std::pair<std::string, std::string>>;

// The folder's listing as names and types, sorted; {"failed", error} when it fails.
Listing ListOf(const os::Folder& folder) {
    std::vector<os::FolderEntry> entries;
    if (!os::ReadFolderEntries(folder, entries)) {
        return {{"failed", os::ErrorText(static_cast<int>(GetLastError()))}};
    }
    Listing listing;
    for (const os::FolderEntry& entry : entries) {
        listing.emplace_back(entry.name, TypeName(entry.type));
    }
    std::sort(listing.begin(), listing.end());
    return listing;
}

// walk/: a_M.dat, 日志M.dat, sub/ with b_H.dat, and where they can be made sublink (to sub),
// filelink (to a_M.dat) and, where names are bytes, one that is not UTF-8.
class FolderWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(PathOfUtf8(Path("sub")));
        WriteBytes(Path("a_M.dat"), Bytes(8, 1));
        WriteBytes(Path("日志M.dat"), Bytes(8, 2));
        WriteBytes(Path("sub" + std::string(kSeparator) + "b_H.dat"), Bytes(8, 3));
#ifndef _WIN32
        WriteBytes(Path("bad\xff M.dat"), Bytes(8, 4));
#endif
        bLinks =
            MakeLink("sub", Path("sublink"), true) && MakeLink("a_M.dat", Path("filelink"), false);
    }

    void TearDown() override {
        std::filesystem::current_path(workingDirectory);
    }

    std::string Path(const std::string& name) const {
        return root + kSeparator + name;
    }

    // The walk's folder held, asserted open.
    os::Folder Hold() {
        os::Folder folder;
        os::LinkWalk walk;
        EXPECT_TRUE(os::OpenFolder(root.c_str(), folder, walk))
            << os::ErrorText(static_cast<int>(GetLastError()));
        return folder;
    }

    const std::filesystem::path workingDirectory = std::filesystem::current_path();
    TempDir dir;
#ifdef _WIN32
    const std::string root = dir.Path("walk");
#else
    // Without links of its own, so that the held folders' paths can be told in advance.
    const std::string root = std::filesystem::canonical(dir.Root()).string() + "/walk";
#endif
    bool bLinks = false;
    const Listing subListing = {{"b_H.dat", "file"}};
};

TEST_F(FolderWalkTest, EveryNameIsListedWithWhatItStandsFor) {
    Listing expected = {{"a_M.dat", "file"}, {"sub", "folder"}, {"日志M.dat", "file"}};
#ifndef _WIN32
    expected.emplace_back("bad\xff M.dat", "file");
#endif
    if (bLinks) {
        expected.emplace_back("sublink", "link");
        expected.emplace_back("filelink", "link");
    }
    std::sort(expected.begin(), expected.end());
    const os::Folder folder = Hold();
    EXPECT_EQ(ListOf(folder), expected);
    // A second listing starts from the first name again.
    EXPECT_EQ(ListOf(folder), expected);
}

TEST_F(FolderWalkTest, OnlyAFolderOpensAsASubfolder) {
    const os::Folder folder = Hold();
    const struct {
        const char* scenario;
        std::string name;
        DWORD error;  // 0: it opens
    } cases[] = {
        {"a folder", "sub", 0},
        {"a file", "a_M.dat", ENOTDIR},
        {"a file with a Chinese name", "日志M.dat", ENOTDIR},
        {"no such name", "none", ENOENT},
        {"no name", "", EINVAL},
        {"the folder itself", ".", EINVAL},
        {"the folder above", "..", EINVAL},
        {"a path below", "sub/b_H.dat", EINVAL},
#ifdef _WIN32
        {"a path below, Windows' way", "sub\\b_H.dat", EINVAL},
#endif
    };
    for (const auto& c : cases) {
        os::Folder sub;
        const bool bOpened = os::OpenSubfolder(folder, c.name.c_str(), sub) != FALSE;
        if (c.error == 0) {
            ASSERT_TRUE(bOpened) << c.scenario << ": "
                                 << os::ErrorText(static_cast<int>(GetLastError()));
            EXPECT_EQ(std::string(sub.Path()), Path(c.name)) << c.scenario;
            EXPECT_EQ(ListOf(sub), subListing) << c.scenario;
            continue;
        }
        EXPECT_FALSE(bOpened) << c.scenario;
        EXPECT_EQ(GetLastError(), c.error) << c.scenario;
        EXPECT_FALSE(sub.IsOpen()) << c.scenario;
    }
}

// A link is listed as a link, never opened as a subfolder, and followed only where a path
// names a folder as a whole, counted for the caller's rule on whose links to follow.
TEST_F(FolderWalkTest, LinksAreListedAndNeverOpenedAsSubfolders) {
    if (!bLinks) {
        GTEST_SKIP() << "no symbolic links here: wine answers their creation without making one";
    }
    const os::Folder folder = Hold();
    const Listing listing = ListOf(folder);
    for (const char* pszLink : {"sublink", "filelink"}) {
        const auto found = std::find_if(listing.begin(), listing.end(),
                                        [&](const auto& entry) { return entry.first == pszLink; });
        ASSERT_NE(found, listing.end()) << pszLink;
        EXPECT_EQ(found->second, "link") << pszLink;
        os::Folder sub;
        EXPECT_FALSE(os::OpenSubfolder(folder, pszLink, sub)) << pszLink;
        // Linux answers "not a folder" for a link opened as one; Windows refuses the link.
        const DWORD error = GetLastError();
        EXPECT_TRUE(error == ELOOP || error == ENOTDIR) << pszLink << ": " << error;
        EXPECT_FALSE(sub.IsOpen()) << pszLink;
    }

    // A path through a link names the folder it leads to, the link noted.
    for (const std::string& path :
         {Path("sublink"), Path("sublink") + kSeparator + ".." + kSeparator + "sub"}) {
        os::Folder linked;
        os::LinkWalk walk;
        ASSERT_TRUE(os::OpenFolder(path.c_str(), linked, walk))
            << path << ": " << os::ErrorText(static_cast<int>(GetLastError()));
        EXPECT_EQ(ListOf(linked), subListing) << path;
        EXPECT_EQ(walk.nLinks, 1) << path;
#ifndef _WIN32
        EXPECT_EQ(walk.owners[0], getuid()) << path;
        // Windows spells a link's target its own way (long names, the drive's case).
        EXPECT_EQ(std::string(linked.Path()), Path("sub")) << path;
#endif
    }
}

// Renaming the subfolder away and putting another in its place sends no later listing
// there: on Linux the handle lists the folder it opened, on Windows the held folder cannot
// be renamed at all. A second handle holds it the same way after the first is closed.
TEST_F(FolderWalkTest, AHeldSubfolderStaysTheOneOpened) {
    const os::Folder folder = Hold();
    os::Folder sub;
    ASSERT_TRUE(os::OpenSubfolder(folder, "sub", sub))
        << os::ErrorText(static_cast<int>(GetLastError()));
    os::Folder copy;
    ASSERT_TRUE(os::DuplicateFolder(sub, copy)) << os::ErrorText(static_cast<int>(GetLastError()));
    sub.Close();
    EXPECT_EQ(std::string(copy.Path()), Path("sub"));

    std::error_code ec;
    std::filesystem::rename(PathOfUtf8(Path("sub")), PathOfUtf8(Path("moved")), ec);
#ifdef _WIN32
    EXPECT_TRUE(ec) << "the held folder was renamed";
#else
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::create_directory(PathOfUtf8(Path("sub")));
    WriteBytes(Path("sub/impostor_M.dat"), Bytes(8, 5));
#endif
    EXPECT_EQ(ListOf(copy), subListing);
}

// A folder named by a path: ".." lexical, the path held that of the folder itself.
TEST_F(FolderWalkTest, AFolderOpensByItsPath) {
    const struct {
        const char* scenario;
        std::string path;
    } cases[] = {
        {"the folder", Path("sub")},
        {"with a separator at the end", Path("sub") + kSeparator},
        {"through a folder and back", Path("sub") + kSeparator + ".." + kSeparator + "sub"},
        {"relative to the working directory", std::string("walk") + kSeparator + "sub"},
    };
    std::filesystem::current_path(PathOfUtf8(root).parent_path());
    for (const auto& c : cases) {
        os::Folder folder;
        os::LinkWalk walk;
        ASSERT_TRUE(os::OpenFolder(c.path.c_str(), folder, walk))
            << c.scenario << ": " << os::ErrorText(static_cast<int>(GetLastError()));
        EXPECT_EQ(ListOf(folder), subListing) << c.scenario;
        EXPECT_EQ(std::string(folder.Path()), Path("sub")) << c.scenario;
        EXPECT_EQ(walk.nLinks, 0) << c.scenario;
    }
}

TEST_F(FolderWalkTest, APathThatNamesNoFolderIsRefused) {
    const struct {
        const char* scenario;
        std::string path;
        DWORD error;
    } cases[] = {
        {"no path", "", ENOENT},
        {"a missing folder", Path("none"), ENOENT},
        {"a file", Path("a_M.dat"), ENOTDIR},
    };
    for (const auto& c : cases) {
        os::Folder folder;
        os::LinkWalk walk;
        EXPECT_FALSE(os::OpenFolder(c.path.c_str(), folder, walk)) << c.scenario;
        EXPECT_EQ(GetLastError(), c.error) << c.scenario;
        EXPECT_FALSE(folder.IsOpen()) << c.scenario;
    }
}

// The walk's steps pass the fault point, so that a walk's tests can fail any one of them.
TEST_F(FolderWalkTest, EveryStepPassesTheFaultPoint) {
    const os::Folder folder = Hold();
    std::vector<std::pair<os::FileOp, std::string>> calls;
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR pszPath) {
        calls.emplace_back(op, pszPath ? pszPath : "");
        return EIO;
    });
    os::Folder other;
    os::LinkWalk walk;
    std::vector<os::FolderEntry> entries;
    EXPECT_FALSE(os::OpenFolder(root.c_str(), other, walk));
    EXPECT_FALSE(os::OpenSubfolder(folder, "sub", other));
    EXPECT_FALSE(os::ReadFolderEntries(folder, entries));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EIO));
    os::SetFileFaultHook(nullptr);
    const std::vector<std::pair<os::FileOp, std::string>> expected = {
        {os::FileOp::Resolve, root},
        {os::FileOp::Open, Path("sub")},
        {os::FileOp::List, root},
    };
    EXPECT_EQ(calls, expected);
}

}  // namespace
