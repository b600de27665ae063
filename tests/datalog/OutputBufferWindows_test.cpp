// Exports on Windows as a user there makes them: names in Chinese, folders in Chinese, a
// former export replaced, and a spreadsheet holding the former export open in another
// process.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "datalog/OutputBuffer.h"
#include "platform/os/Errors.h"
#include "tests/common/TempFiles.h"
#include "tests/datalog/NeighbourProcess.h"
#include "tests/datalog/WideNames.h"

namespace {

int WriteText(const std::string& path, const std::string& text) {
    return WriteFileWhole(path.c_str(), [&text](OutputBuffer& out) {
        out.Append(text.data(), text.size());
        return 0;
    });
}

std::string Text(const Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// The name the user typed is the name the system lists, character for character: read by
// the C runtime in the ANSI code page, 匯出 became "åŒ¯å‡º".
TEST(WriteFileWholeWindowsTest, NamesReachTheSystemAsWritten) {
    TempDir dir;
    const struct {
        const char* name;
        std::string folder;  // below the temporary directory, made first
        std::string file;
        std::wstring wide;
    } cases[] = {
        {"a Chinese name", "", "匯出.csv", L"\u532f\u51fa.csv"},
        {"into a Chinese folder", "報表資料", "匯出 2024.csv", L"\u532f\u51fa 2024.csv"},
        {"a character past the basic plane", "", "\xF0\xA0\x80\x80.csv", L"\xD840\xDC00.csv"},
        {"Greek and Cyrillic", "", "λόγος_Журнал.csv",
         L"\u03bb\u03cc\u03b3\u03bf\u03c2_\u0416\u0443\u0440\u043d\u0430\u043b.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.folder.empty() ? Utf8OfPath(dir.Root()) : dir.Path(c.folder);
        std::filesystem::create_directories(PathOfUtf8(folder));
        const std::string path = folder + "\\" + c.file;
        ASSERT_EQ(WriteText(path, "a,b\r\n"), 0);
        // Twice: the second replaces the first.
        ASSERT_EQ(WriteText(path, "c,d\r\n"), 0);
        std::vector<std::wstring> names;
        for (const std::wstring& name : WideNamesIn(folder)) {
            if (name.find(L'.') != std::wstring::npos) {  // the files; a case's folder is not
                names.push_back(name);
            }
        }
        EXPECT_EQ(names, std::vector<std::wstring>{c.wide});
        EXPECT_EQ(Text(ReadBytes(path)), "c,d\r\n");
        std::filesystem::remove(PathOfUtf8(path));
    }
}

// A program that holds the former export without letting it be replaced (a spreadsheet
// keeps its file so) makes the export fail with its own error, which the window words as
// "the file is open in another program"; the former file keeps its contents and no part
// stays. Once the program lets go, the export goes through.
TEST(WriteFileWholeWindowsTest, FileHeldByAnotherProgramIsLeftAsItWas) {
    TempDir dir;
    const std::string path = dir.Path("匯出.csv");
    const struct {
        const char* name;
        const char* command;  // how the neighbour holds the file
    } holders[] = {
        {"a reader that lets nobody write", "view "},
        {"a program that shares nothing", "lock "},
    };
    NeighbourProcess neighbour;
    for (const auto& holder : holders) {
        SCOPED_TRACE(holder.name);
        WriteBytes(path, Bytes{'o', 'l', 'd'});
        ASSERT_EQ(neighbour.Ask(holder.command + path), "held");
        const int nError = WriteText(path, "new\r\n");
        EXPECT_TRUE(nError == EREADERHOLDS || nError == EHELDUNSHARED) << nError;
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"匯出.csv"});
        ASSERT_EQ(neighbour.Ask("close"), "closed");
        EXPECT_EQ(Text(ReadBytes(path)), "old");

        EXPECT_EQ(WriteText(path, "new\r\n"), 0);
        EXPECT_EQ(Text(ReadBytes(path)), "new\r\n");
        EXPECT_EQ(dir.Names(), std::vector<std::string>{"匯出.csv"});
    }
}

}  // namespace
