// The settings in the registry, read back through the registry itself: the key, the value
// types and the UTF-16 texts a Windows tool sees; and values of another type left out.
#include <gtest/gtest.h>

#include <windows.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ui/Settings.h"

namespace {

std::wstring Wide(const char* pszUtf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, pszUtf8, -1, nullptr, 0);
    std::wstring text(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, pszUtf8, -1, text.data(), n);
    text.resize(text.empty() ? 0 : text.size() - 1);
    return text;
}

// The store of this test program, under the real place's parent: HKCU\Software.
class SettingsWindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_strName = "Quarnel-settings-test-" + std::to_string(GetCurrentProcessId());
        CSettingsStore::SetStoreName(m_strName.c_str());
        CSettingsStore::DeleteAll();
    }
    void TearDown() override {
        CSettingsStore::DeleteAll();
        CSettingsStore::SetStoreName("Quarnel");
    }
    std::wstring Key(const char* pszSection) const {
        return L"Software\\" + Wide(m_strName.c_str()) + L"\\" + Wide(pszSection);
    }
    void SetRaw(const char* pszSection, const wchar_t* pszName, DWORD dwType, const void* pData,
                DWORD cbData) {
        HKEY hKey = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(pszSection).c_str(), 0, nullptr, 0,
                                  KEY_SET_VALUE, nullptr, &hKey, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(hKey, pszName, 0, dwType, static_cast<const BYTE*>(pData), cbData),
                  ERROR_SUCCESS);
        RegCloseKey(hKey);
    }

    std::string m_strName;
};

TEST(SettingsStoreWindows, TheProgramsStoreIsSoftwareQuarnel) {
    EXPECT_STREQ(CSettingsStore::GetStoreName().GetString(), "Quarnel");
}

TEST_F(SettingsWindowsTest, IntegersAreDwordsAndComeBack) {
    for (const int nValue : {0, 1, -1920, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(nValue);
        ASSERT_TRUE(CSettingsStore("Window").Write("Left", nValue));
        DWORD dwType = 0, dwValue = 0, cbData = sizeof dwValue;
        ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Key("Window").c_str(), L"Left", RRF_RT_ANY,
                               &dwType, &dwValue, &cbData),
                  ERROR_SUCCESS);
        EXPECT_EQ(dwType, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(static_cast<int>(dwValue), nValue);
        int nRead = 7;
        EXPECT_TRUE(CSettingsStore("Window").Read("Left", nRead));
        EXPECT_EQ(nRead, nValue);
    }
}

TEST_F(SettingsWindowsTest, TextsAreUtf16StringsAndComeBack) {
    const char* pszFolder = "C:\\資料\\記錄 & more";
    ASSERT_TRUE(CSettingsStore("Browse").Write("Folder", pszFolder));
    wchar_t szValue[256] = {};
    DWORD dwType = 0, cbData = sizeof szValue;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Key("Browse").c_str(), L"Folder", RRF_RT_ANY, &dwType,
                           szValue, &cbData),
              ERROR_SUCCESS);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::wstring(szValue), Wide(pszFolder));
    CString strRead;
    EXPECT_TRUE(CSettingsStore("Browse").Read("Folder", strRead));
    EXPECT_STREQ(strRead.GetString(), pszFolder);
}

TEST_F(SettingsWindowsTest, ListsAreMultiStringsAndComeBackWithoutEmptyTexts) {
    const std::vector<CString> written{"C:\\logs\\a_M.dat", "", "D:\\站\\b_H.dat"};
    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", written));
    wchar_t szValue[256] = {};
    DWORD dwType = 0, cbData = sizeof szValue;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, Key("Recent").c_str(), L"Logs", RRF_RT_ANY, &dwType,
                           szValue, &cbData),
              ERROR_SUCCESS);
    EXPECT_EQ(dwType, static_cast<DWORD>(REG_MULTI_SZ));
    EXPECT_EQ(std::wstring(szValue), Wide("C:\\logs\\a_M.dat"));
    EXPECT_EQ(std::wstring(szValue + wcslen(szValue) + 1), Wide("D:\\站\\b_H.dat"));
    std::vector<CString> read;
    EXPECT_TRUE(CSettingsStore("Recent").Read("Logs", read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_STREQ(read[0].GetString(), "C:\\logs\\a_M.dat");
    EXPECT_STREQ(read[1].GetString(), "D:\\站\\b_H.dat");

    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", std::vector<CString>{}));
    EXPECT_TRUE(CSettingsStore("Recent").Read("Logs", read));
    EXPECT_TRUE(read.empty());
}

TEST_F(SettingsWindowsTest, ValuesOfAnotherTypeOrOutOfRangeLeaveTheDefault) {
    const wchar_t szText[] = L"640";
    SetRaw("Window", L"Width", REG_SZ, szText, sizeof szText);
    const BYTE bytes[] = {1, 2};
    SetRaw("Window", L"Height", REG_BINARY, bytes, sizeof bytes);
    const ULONGLONG nBig = 5;
    SetRaw("Window", L"Top", REG_QWORD, &nBig, sizeof nBig);
    const DWORD dwNumber = 12;
    SetRaw("Browse", L"Folder", REG_DWORD, &dwNumber, sizeof dwNumber);
    SetRaw("Window", L"Left", REG_DWORD, &dwNumber, sizeof dwNumber);

    int nValue = -7;
    EXPECT_FALSE(CSettingsStore("Window").Read("Width", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Height", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Top", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Missing", nValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Left", nValue, 13, 100));
    EXPECT_EQ(nValue, -7);
    EXPECT_TRUE(CSettingsStore("Window").Read("Left", nValue, 0, 100));
    EXPECT_EQ(nValue, 12);
    CString strValue("default");
    EXPECT_FALSE(CSettingsStore("Browse").Read("Folder", strValue));
    EXPECT_FALSE(CSettingsStore("Window").Read("Width", nValue));
    std::vector<CString> values{CString("default")};
    EXPECT_FALSE(CSettingsStore("Window").Read("Width", values));
    EXPECT_STREQ(strValue.GetString(), "default");
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(SettingsWindowsTest, DeleteAllRemovesTheKey) {
    CSettingsStore("Window").Write("Left", 1);
    CSettingsStore("Browse").Write("Folder", "C:\\");
    EXPECT_TRUE(CSettingsStore::DeleteAll());
    HKEY hKey = nullptr;
    const std::wstring key = L"Software\\" + Wide(m_strName.c_str());
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &hKey),
              ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(CSettingsStore::DeleteAll());  // nothing left to remove is no failure
}

}  // namespace
