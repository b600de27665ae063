// The settings over QSettings: values come back as written, in the file the user's
// configuration folder holds; what cannot be a value of the type asked for reads as absent.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/Settings.h"

namespace {

// The test fixture points $XDG_CONFIG_HOME at a folder of its own.
std::filesystem::path StoreFile() {
    // The variable must be set before this is called, since a path cannot be built from a null
    // pointer. It is read anew at each call.
    return std::filesystem::path(std::getenv("XDG_CONFIG_HOME")) / "Quarnel" / "Quarnel.conf";
}

// The folder is made first because opening a stream does not create one. The stream is a
// temporary, closed at the end of the statement, so the text is in the file before a store reads
// it. Anything the file held is replaced.
void WriteStoreFile(const std::string& text) {
    std::filesystem::create_directories(StoreFile().parent_path());
    std::ofstream(StoreFile()) << text;
}

std::vector<std::string> Texts(const std::vector<CString>& values) {
    std::vector<std::string> texts;
    for (const CString& value : values) {
        texts.emplace_back(value.GetString());
    }
    return texts;
}

std::vector<CString> Values(const std::vector<std::string>& texts) {
    std::vector<CString> values;
    for (const std::string& text : texts) {
        values.emplace_back(text.c_str());
    }
    return values;
}

TEST(SettingsStore, IntegersComeBackAsWritten) {
    for (const int nValue : {0, 1, -1920, 32767, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(nValue);
        CSettingsStore store("Window");
        ASSERT_TRUE(store.Write("Left", nValue));
        // A number that is not among those written, so a Read that reports success without setting
        // it is caught.
        int nRead = 12345;
        EXPECT_TRUE(store.Read("Left", nRead));
        EXPECT_EQ(nRead, nValue);
    }
}

TEST(SettingsStore, TextsComeBackAsWritten) {
    // Characters that INI files and QSettings give meanings of their own.
    for (const char* pszText :
         {"", "/srv/logs", "/srv/資料/站_M.dat", "a, b,c", "@Variant(x)", "\"quoted\"",
          "semi;colon", "back\\slash", "=equals", "[section]", "  spaces  ", "#not a comment"}) {
        SCOPED_TRACE(pszText);
        CSettingsStore store("Browse");
        ASSERT_TRUE(store.Write("Folder", pszText));
        // The filler tells an empty text that was read from a variable left untouched: "" counts
        // as a stored value, and Read must return TRUE for it.
        CString strRead("unchanged");
        EXPECT_TRUE(store.Read("Folder", strRead));
        EXPECT_STREQ(strRead.GetString(), pszText);
    }
}

TEST(SettingsStore, ListsComeBackInOrderWithoutEmptyTexts) {
    struct Case {
        const char* pszName;
        std::vector<std::string> written, read;
    };
    const Case cases[] = {
        {"one", {"/srv/logs/a_M.dat"}, {"/srv/logs/a_M.dat"}},
        {"several",
         {"/b_H.dat", "/a, b/c_M.dat", "/資料/站_D.dat"},
         {"/b_H.dat", "/a, b/c_M.dat", "/資料/站_D.dat"}},
        {"empty texts dropped", {"", "/x_M.dat", ""}, {"/x_M.dat"}},
        {"one that looks like a list", {"a, b"}, {"a, b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CSettingsStore store("Recent");
        ASSERT_TRUE(store.Write("Logs", Values(c.written)));
        // The list starts with an entry of its own, so Read has to replace what it is given;
        // appending would leave "unchanged" at the front. Each case also overwrites the list the
        // one before it wrote.
        std::vector<CString> read{CString("unchanged")};
        EXPECT_TRUE(store.Read("Logs", read));
        EXPECT_EQ(Texts(read), c.read);
    }
}

TEST(SettingsStore, AnEmptyListReadsAsNoList) {
    CSettingsStore store("Recent");
    ASSERT_TRUE(store.Write("Logs", std::vector<CString>{}));
    std::vector<CString> read;
    // The result is left unchecked on purpose of the contract: an empty list may read as present
    // or absent, as long as no entries come out.
    store.Read("Logs", read);
    EXPECT_TRUE(read.empty());
}

TEST(SettingsStore, KeepsItsValuesInTheConfigurationFolder) {
    // The store is a temporary and is gone before the file is opened. Reading the file as plain
    // text keeps a value held only in memory from passing.
    CSettingsStore("Window").Write("Width", 640);
    std::ifstream file(StoreFile());
    ASSERT_TRUE(file.good()) << StoreFile();
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("[Window]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Width=640"), std::string::npos) << text.str();
}

TEST(SettingsStore, ValuesThatAreMissingWrongOrOutOfRangeLeaveTheDefault) {
    // As another version, or a hand, may have left the file.
    WriteStoreFile(
        "[Window]\nLeft=12\nTop=abc\nWidth=12.5\nHeight=99999999999\nMaximized=2\n"
        "List=\"a\", \"b\"\nBlank=\n");
    // Opened only after the file is in place, so it reads the lines written by hand.
    const CSettingsStore store("Window");
    struct Case {
        const char* pszName;
        int nMin, nMax;
        bool bRead;
        int nExpected;
    };
    // Left is 12 and passes the full range but not 13 to 100. Width is not rounded to 12, Height
    // is beyond INT_MAX and must not wrap or be clamped, and Maximized is a good integer that its
    // range of 0 to 1 refuses. A refused value leaves the -7 set before the call.
    const Case cases[] = {
        {"Left", INT_MIN, INT_MAX, true, 12},   {"Top", INT_MIN, INT_MAX, false, -7},
        {"Width", INT_MIN, INT_MAX, false, -7}, {"Height", INT_MIN, INT_MAX, false, -7},
        {"Maximized", 0, 1, false, -7},         {"List", INT_MIN, INT_MAX, false, -7},
        {"Blank", INT_MIN, INT_MAX, false, -7}, {"Missing", INT_MIN, INT_MAX, false, -7},
        {"Left", 13, 100, false, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        int nValue = -7;
        // Read returns a BOOL, so it is compared with FALSE to get a true bool for the check.
        EXPECT_EQ(store.Read(c.pszName, nValue, c.nMin, c.nMax) != FALSE, c.bRead);
        EXPECT_EQ(nValue, c.nExpected);
    }
    // A list is no text.
    CString strValue("default");
    EXPECT_FALSE(store.Read("List", strValue));
    EXPECT_STREQ(strValue.GetString(), "default");
}

TEST(SettingsStore, AFileThatIsNoSettingsFileIsReadAsEmpty) {
    // The length is given because a string built from the literal alone would end at the first
    // null byte. The 22 bytes take in both nulls written out and the one that closes the literal.
    WriteStoreFile(std::string("\x01\xFF\xFE garbage [[[ \n=\n\0\0", 22));
    int nValue = 5;
    EXPECT_FALSE(CSettingsStore("Window").Read("Left", nValue));
    EXPECT_EQ(nValue, 5);
}

TEST(SettingsStore, AWriteThatCannotBeMadeFailsQuietly) {
    // A file stands where the store's folder would be: nothing can be written below it,
    // whoever runs the test.
    std::filesystem::create_directories(StoreFile().parent_path().parent_path());
    // This needs a configuration folder where no store has been written yet: if the store's folder
    // already existed, a file could not be opened in its place and the writes below would succeed.
    std::ofstream(StoreFile().parent_path()) << "not a folder";
    CSettingsStore store("Window");
    EXPECT_FALSE(store.Write("Left", 10));
    EXPECT_FALSE(store.Write("Folder", "/srv"));
    int nValue = 3;
    // The refused value must not be served from memory either: after the failed write the name
    // still reads as absent and the 3 stays.
    EXPECT_FALSE(store.Read("Left", nValue));
    EXPECT_EQ(nValue, 3);
}

TEST(SettingsStore, DeleteAllForgetsEverySection) {
    CSettingsStore("Window").Write("Left", 10);
    CSettingsStore("Browse").Write("Folder", "/srv");
    EXPECT_TRUE(CSettingsStore::DeleteAll());
    int nValue = 0;
    CString strValue;
    // New stores are opened for both sections, so the check does not lean on an object that was
    // alive before the deletion.
    EXPECT_FALSE(CSettingsStore("Window").Read("Left", nValue));
    EXPECT_FALSE(CSettingsStore("Browse").Read("Folder", strValue));
}

}  // namespace
