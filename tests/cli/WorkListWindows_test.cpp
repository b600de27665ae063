// How the walk of a folder spells the paths it finds on Windows: the folder as given, names
// joined with '\', a folder's name sorted with that '\' after it, and a drive's letter alone
// taken for what Windows takes it, that drive's working directory.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/WorkList.h"
#include "tests/common/TempFiles.h"

// The file layer's headers stand in the way of <windows.h>.
extern "C" __declspec(dllimport) int __stdcall DefineDosDeviceW(unsigned long dwFlags,
                                                                const wchar_t* pszDevice,
                                                                const wchar_t* pszTarget);
extern "C" __declspec(dllimport) unsigned __stdcall GetDriveTypeW(const wchar_t* pszRoot);

namespace {

constexpr unsigned long kRemoveDefinition = 0x2;  // DDD_REMOVE_DEFINITION
constexpr unsigned kNoRootDir = 1;                // DRIVE_NO_ROOT_DIR

class WorkListWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(PathOfUtf8(logs + "\\a"));
        // '1' sorts between '/' and '\': the log comes before the folder "a" only here.
        for (const std::string& name : {logs + "\\a1_M.dat", logs + "\\a\\x_M.dat"}) {
            WriteBytes(name, Bytes(22, 0));
        }
    }
    void TearDown() override {
        if (!drive.empty()) {
            DefineDosDeviceW(kRemoveDefinition, PathOfUtf8(drive).c_str(), nullptr);
        }
        std::filesystem::current_path(workingDirectory);
    }

    // The paths of the files that the walk of path hands on, in their order.
    static std::vector<std::string> Walk(const std::string& path) {
        WorkList list({path.c_str()});
        std::vector<std::string> shown;
        WorkItem item;
        while (list.Next(item)) {
            if (item.type != WorkItem::Type::Note) {
                shown.push_back(item.shown);
            }
        }
        return shown;
    }

    const std::filesystem::path workingDirectory = std::filesystem::current_path();
    TempDir dir;
    std::string logs = dir.Path("logs");
    std::string drive;  // a drive letter of the test's own, when it made one
};

TEST_F(WorkListWindowsTest, PathsBelowAFolderFollowTheFolderAsGiven) {
    std::filesystem::current_path(dir.Root());
    const std::string root = Utf8OfPath(dir.Root());
    const std::string letter = root.substr(0, 2);  // "C:"
    const struct {
        std::string path;
        std::vector<std::string> shown;
    } cases[] = {
        {"logs", {"logs\\a1_M.dat", "logs\\a\\x_M.dat"}},
        {"logs\\", {"logs\\a1_M.dat", "logs\\a\\x_M.dat"}},
        {".\\logs", {".\\logs\\a1_M.dat", ".\\logs\\a\\x_M.dat"}},
        {logs, {logs + "\\a1_M.dat", logs + "\\a\\x_M.dat"}},
        {letter + "logs", {letter + "logs\\a1_M.dat", letter + "logs\\a\\x_M.dat"}},
        {"logs\\a", {"logs\\a\\x_M.dat"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Walk(c.path), c.shown) << c.path;
    }
    // The drive's working directory is the folder walked: "C:a1_M.dat", never "C:\a1_M.dat",
    // which would name a file in the drive's root.
    std::filesystem::current_path(PathOfUtf8(logs));
    EXPECT_EQ(Walk(letter), (std::vector<std::string>{letter + "a1_M.dat", letter + "a\\x_M.dat"}));
}

TEST_F(WorkListWindowsTest, ADrivesRootKeepsItsSeparator) {
    // A drive of the test's own whose root is the folder of logs.
    for (char c = 'Q'; c <= 'Y' && drive.empty(); ++c) {
        const std::string name = std::string(1, c) + ":";
        if (GetDriveTypeW(PathOfUtf8(name + "\\").c_str()) == kNoRootDir &&
            DefineDosDeviceW(0, PathOfUtf8(name).c_str(), PathOfUtf8(logs).c_str())) {
            drive = name;
        }
    }
    if (drive.empty()) {
        GTEST_SKIP() << "no drive letter could be given to a folder here";
    }
    std::error_code error;
    if (!std::filesystem::is_directory(PathOfUtf8(drive + "\\"), error)) {
        GTEST_SKIP() << "a drive letter given to a folder leads nowhere here (wine)";
    }
    for (const std::string& path : {drive + "\\", drive + "/"}) {
        EXPECT_EQ(Walk(path), (std::vector<std::string>{path + "a1_M.dat", path + "a\\x_M.dat"}))
            << path;
    }
}

}  // namespace
