// The settings in the registry, read back through the registry itself: the key, the value
// types and the texts a Windows tool sees; and values of another type left out.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ui/Settings.h"
#include "tests/ui/win32/RegistryFixture.h"

namespace {

using registry_fixture::Kind;
using registry_fixture::Query;

// A store of this test program's own, beside the program's under HKCU\Software.
class SettingsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's key.
        m_strName = "Quarnel-settings-test-" + std::to_string(registry_fixture::ProcessId());
        // The name is static, shared by every CSettingsStore the tests build. It has to be set
        // before DeleteAll, which would otherwise clear the store named until then.
        CSettingsStore::SetStoreName(m_strName.c_str());
        CSettingsStore::DeleteAll();
    }
    void TearDown() override {
        // Deletes while the test's name is still set; after the next line the same call would aim
        // at the program's own settings.
        CSettingsStore::DeleteAll();
        CSettingsStore::SetStoreName("Quarnel");
    }
    std::string Key(const char* pszSection) const {
        return "Software\\" + m_strName + "\\" + pszSection;
    }

    std::string m_strName;
};

// A plain TEST, since the fixture would replace the name under test. It also holds after fixture
// tests, because TearDown puts the name back.
TEST(SettingsStoreWindows, TheProgramsStoreIsSoftwareQuarnel) {
    EXPECT_STREQ(CSettingsStore::GetStoreName().GetString(), "Quarnel");
}

TEST_F(SettingsWindowsTest, IntegersAreDwordsAndComeBack) {
    // The negative values have the top bit set: -1920 is stored as the unsigned 4294965376 and has
    // to come back through the cast as -1920.
    for (const int nValue : {0, 1, -1920, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(nValue);
        ASSERT_TRUE(CSettingsStore("Window").Write("Left", nValue));
        const registry_fixture::Value value = Query(Key("Window"), "Left");
        EXPECT_EQ(value.kind, Kind::Dword);
        EXPECT_EQ(static_cast<int>(value.nDword), nValue);
        // 7 is none of the written values, so a Read that returned true without storing anything
        // would be noticed.
        int nRead = 7;
        EXPECT_TRUE(CSettingsStore("Window").Read("Left", nRead));
        EXPECT_EQ(nRead, nValue);
    }
}

TEST_F(SettingsWindowsTest, TextsAreStringsAndComeBack) {
    const char* pszFolder = "C:\\資料\\記錄 & more";
    ASSERT_TRUE(CSettingsStore("Browse").Write("Folder", pszFolder));
    const registry_fixture::Value value = Query(Key("Browse"), "Folder");
    EXPECT_EQ(value.kind, Kind::Text);
    EXPECT_EQ(value.text, pszFolder);
    CString strRead;
    EXPECT_TRUE(CSettingsStore("Browse").Read("Folder", strRead));
    EXPECT_STREQ(strRead.GetString(), pszFolder);
}

TEST_F(SettingsWindowsTest, ListsAreMultiStringsAndComeBackWithoutEmptyTexts) {
    // An empty text ends a multi-string value in the registry, so writing the middle one as it
    // stands would cut off the path after it. The expected list therefore has two texts.
    const std::vector<CString> written{"C:\\logs\\a_M.dat", "", "D:\\站\\b_H.dat"};
    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", written));
    const registry_fixture::Value value = Query(Key("Recent"), "Logs");
    EXPECT_EQ(value.kind, Kind::Texts);
    EXPECT_EQ(value.text, "C:\\logs\\a_M.dat\nD:\\站\\b_H.dat\n");
    std::vector<CString> read;
    EXPECT_TRUE(CSettingsStore("Recent").Read("Logs", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[0].GetString(), "C:\\logs\\a_M.dat");
    EXPECT_STREQ(read[1].GetString(), "D:\\站\\b_H.dat");

    // An empty list is a value too: Read succeeds and has to clear the two texts still in the
    // vector from above.
    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", std::vector<CString>{}));
    EXPECT_TRUE(CSettingsStore("Recent").Read("Logs", read));
    EXPECT_TRUE(read.empty());
}

TEST_F(SettingsWindowsTest, ValuesOfAnotherTypeOrOutOfRangeLeaveTheDefault) {
    registry_fixture::SetText(Key("Window"), "Width", "640");
    registry_fixture::SetBinary(Key("Window"), "Height");
    registry_fixture::SetQword(Key("Window"), "Top", 5);
    registry_fixture::SetDword(Key("Browse"), "Folder", 12);
    registry_fixture::SetDword(Key("Window"), "Left", 12);

    // One variable goes through all five failing reads, so -7 afterwards shows that none of them
    // wrote to it.
    int nValue = -7;
    EXPECT_FALSE(CSettingsStore("Window").Read("Width", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Height", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Top", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Missing", nValue));
    // The stored 12 is below the minimum of 13 and is refused, not raised to 13; with 0 to 100 the
    // same value is accepted.
    EXPECT_FALSE(CSettingsStore("Window").Read("Left", nValue, 13, 100));
    EXPECT_EQ(nValue, -7);
    EXPECT_TRUE(CSettingsStore("Window").Read("Left", nValue, 0, 100));
    EXPECT_EQ(nValue, 12);
    CString strValue("default");
    EXPECT_FALSE(CSettingsStore("Browse").Read("Folder", strValue));
    EXPECT_STREQ(strValue.GetString(), "default");
    std::vector<CString> values{CString("default")};
    EXPECT_FALSE(CSettingsStore("Window").Read("Width", values));
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(SettingsWindowsTest, DeleteAllRemovesTheKey) {
    CSettingsStore("Window").Write("Left", 1);
    CSettingsStore("Browse").Write("Folder", "C:\\");
    // Without this check the later EXPECT_FALSE would also pass if nothing had been written.
    ASSERT_TRUE(registry_fixture::KeyExists("Software\\" + m_strName));
    EXPECT_TRUE(CSettingsStore::DeleteAll());
    EXPECT_FALSE(registry_fixture::KeyExists("Software\\" + m_strName));
    EXPECT_TRUE(CSettingsStore::DeleteAll());  // nothing left to remove is no failure
}

}  // namespace
