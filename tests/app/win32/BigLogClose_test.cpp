// The program itself closed with a big log listed, as a user closes it: what it keeps for
// the next run is written before its process ends, however long the log. Run alone (its own
// CTest entry, app_win32.big_log_close): the program keeps its settings under the one key
// that every run of it shares, which another test's program could write meanwhile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/Settings.h"
#include "tests/app/win32/WinDriver.h"

namespace {

// As many minute records as the logs whose close once kept the process for seconds.
constexpr uint32_t kRecords = 10000000;
constexpr int kMinuteRecordBytes = 22;
// 2019-01-01 00:00:00 in log time.
constexpr int32_t kStart = 1546300800 + 28800;

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A minute log in order, one record a minute, written a megabyte at a time.
bool WriteMinuteLog(const std::filesystem::path& path) {
    FILE* pFile = _wfopen(path.c_str(), L"wb");
    if (pFile == nullptr) {
        return false;
    }
    std::vector<uint8_t> chunk;
    bool bWritten = true;
    for (uint32_t i = 0; i < kRecords && bWritten; ++i) {
        const uint32_t nTime = static_cast<uint32_t>(kStart) + 60 * i;
        uint8_t record[kMinuteRecordBytes] = {
            static_cast<uint8_t>(nTime), static_cast<uint8_t>(nTime >> 8),
            static_cast<uint8_t>(nTime >> 16), static_cast<uint8_t>(nTime >> 24)};
        chunk.insert(chunk.end(), record, record + kMinuteRecordBytes);
        if (chunk.size() >= (1u << 20) || i + 1 == kRecords) {
            bWritten = std::fwrite(chunk.data(), 1, chunk.size(), pFile) == chunk.size();
            chunk.clear();
        }
    }
    return std::fclose(pFile) == 0 && bWritten;
}

// The program's own store while it lives: the test program's is another one.
class ProgramSettings {
public:
    ProgramSettings() : m_strOwn(CSettingsStore::GetStoreName()) {
        CSettingsStore::SetStoreName("Quarnel");
    }
    ~ProgramSettings() { CSettingsStore::SetStoreName(m_strOwn.GetString()); }
    ProgramSettings(const ProgramSettings&) = delete;
    ProgramSettings& operator=(const ProgramSettings&) = delete;

private:
    CString m_strOwn;
};

TEST(BigLogCloseTest, DISABLED_WhatTheCloseWritesIsThereAfterTheProcessEnds) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "quarnel-big-close";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "big_M.dat";
    ASSERT_TRUE(WriteMinuteLog(log));
    {
        ProgramSettings program;
        ASSERT_TRUE(CSettingsStore::DeleteAll());
    }

    unsigned nExit = 1;
    EXPECT_TRUE(windriver::StartAndClose(QUARNEL_EXE, Utf8OfPath(log), Utf8OfPath(log), &nExit));
    EXPECT_EQ(nExit, 0u);

    {
        ProgramSettings program;
        // Kept at the close: the window's place and size, the columns' widths.
        const CSettingsStore window("Window");
        int nWidth = 0;
        int nHeight = 0;
        int nMaximized = -1;
        EXPECT_TRUE(window.Read("Width", nWidth));
        EXPECT_TRUE(window.Read("Height", nHeight));
        EXPECT_TRUE(window.Read("Maximized", nMaximized));
        EXPECT_GT(nWidth, 0);
        EXPECT_GT(nHeight, 0);
        EXPECT_EQ(nMaximized, 0);
        const CSettingsStore columns("Columns");
        for (const char* pszName : {"Width0", "Width6"}) {
            int nColumnWidth = 0;
            EXPECT_TRUE(columns.Read(pszName, nColumnWidth)) << pszName;
            EXPECT_GT(nColumnWidth, 0) << pszName;
        }
        // Kept when it was listed.
        std::vector<CString> logs;
        EXPECT_TRUE(CSettingsStore("Recent").Read("Logs", logs));
        ASSERT_FALSE(logs.empty());
        EXPECT_STREQ(logs.front().GetString(), Utf8OfPath(log).c_str());
        CSettingsStore::DeleteAll();
    }
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

}  // namespace
