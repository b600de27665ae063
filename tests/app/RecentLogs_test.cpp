// The recent logs: most recent first, each path once, ten at most, kept in the settings; and
// their menu items, numbered and shortened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/RecentLogs.h"
#include "platform/ui/Settings.h"

namespace {

// Exercises the recent logs' list and their menu texts without a window. The list tests fill one
// object through Add or the settings, and compare it, or a second object that Load fills, with the
// paths expected; their fixture gives them a settings store that is emptied around each test. The
// menu tests pass literal paths to static functions and need no store. Texts turns the lists into
// std::string, which the test library compares and prints by content.
std::vector<std::string> Texts(const std::vector<CString>& values) {
    std::vector<std::string> texts;
    for (const CString& value : values) {
        texts.emplace_back(value.GetString());
    }
    return texts;
}

std::string Log(int n) {
    return "/srv/logs/station" + std::to_string(n) + "_M.dat";
}

// A store of the test's own: the Windows suites share one registry.
class RecentLogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The former name has to be read before the switch, or TearDown could not restore it.
        // DeleteAll follows the switch, so it empties this test's store and not the one in use
        // before.
        m_strFormerStore = CSettingsStore::GetStoreName();
        CSettingsStore::SetStoreName("Quarnel-recent-logs-test");
        CSettingsStore::DeleteAll();
    }
    void TearDown() override {
        // Emptied while the test's name is still set; after the next line the same call would
        // clear the former store.
        CSettingsStore::DeleteAll();
        CSettingsStore::SetStoreName(m_strFormerStore);
    }

    CString m_strFormerStore;
};

TEST_F(RecentLogsTest, MostRecentFirstEachPathOnceTenAtMost) {
    struct Case {
        const char* pszName;
        std::vector<std::string> opened, expected;
    };
    std::vector<std::string> twelve, lastTen;
    for (int n = 1; n <= 12; ++n) {
        twelve.push_back(Log(n));
    }
    // Log(12) down to Log(3): of twelve opened, Log(1) and Log(2) are the ones to fall out.
    for (int n = 12; n >= 3; --n) {
        lastTen.push_back(Log(n));
    }
    const Case cases[] = {
        {"none", {}, {}},
        {"in the order opened, newest first", {Log(1), Log(2), Log(3)}, {Log(3), Log(2), Log(1)}},
        {"one opened again goes first, once", {Log(1), Log(2), Log(1)}, {Log(1), Log(2)}},
        {"the same twice running", {Log(1), Log(1)}, {Log(1)}},
        {"an empty path is no log", {Log(1), ""}, {Log(1)}},
        {"the eleventh and twelfth push the oldest out", twelve, lastTen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Not loaded, so it holds nothing of the case before. Save must then replace the stored
        // list whole, or older paths would turn up in the second object below.
        RecentLogs recent;
        for (const std::string& path : c.opened) {
            recent.Add(CString(path.c_str()));
        }
        EXPECT_EQ(Texts(recent.Paths()), c.expected);
        // And the same in the next run.
        ASSERT_TRUE(recent.Save());
        RecentLogs next;
        next.Load();
        EXPECT_EQ(Texts(next.Paths()), c.expected);
    }
}

TEST_F(RecentLogsTest, AListEditedByHandIsTakenAsFarAsItMakesSense) {
    std::vector<CString> stored;
    for (int n = 1; n <= 14; ++n) {
        // Entries 1 and 2 are both Log(1), 3 and 4 both Log(3), up to Log(13) for 13 and 14.
        // Cutting the list at ten before dropping repeats would leave only five paths, ending at
        // Log(9), instead of the seven expected.
        stored.emplace_back(Log(n % 2 == 0 ? n - 1 : n).c_str());  // each path twice
    }
    stored.emplace_back("");
    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", stored));
    RecentLogs recent;
    recent.Load();
    EXPECT_EQ(Texts(recent.Paths()),
              (std::vector<std::string>{Log(1), Log(3), Log(5), Log(7), Log(9), Log(11), Log(13)}));
}

TEST_F(RecentLogsTest, NoStoredListIsAnEmptyOne) {
    ASSERT_TRUE(CSettingsStore("Recent").Write("Logs", 7));  // of another type, on Windows
    RecentLogs recent;
    // Added first to show that Load replaces what the object holds, even when it finds no usable
    // list.
    recent.Add("/earlier_M.dat");
    recent.Load();
    if (!recent.Paths().empty()) {
        // On Linux an integer is also a text: a path of "7", which does no harm.
        EXPECT_EQ(Texts(recent.Paths()), std::vector<std::string>{"7"});
    }
    // With the value gone altogether, Load must also clear a "7" taken just before.
    CSettingsStore::DeleteAll();
    recent.Load();
    EXPECT_TRUE(recent.Paths().empty());
}

TEST(RecentLogsMenu, ItemsAreNumberedOneToNineThenZero) {
    // The index counts from zero, so 8 gives "&9". Index 9 gives "1&0": the item reads 10 and its
    // access key is 0.
    const std::vector<std::pair<size_t, std::string>> cases = {
        {0, "&1 /a_M.dat"}, {1, "&2 /a_M.dat"}, {8, "&9 /a_M.dat"}, {9, "1&0 /a_M.dat"}};
    for (const auto& [nIndex, expected] : cases) {
        EXPECT_EQ(std::string(RecentLogs::MenuText(nIndex, "/a_M.dat").GetString()), expected);
    }
    // A path's own "&" is shown, not taken as the access key.
    EXPECT_STREQ(RecentLogs::MenuText(0, "/R&D/a_M.dat").GetString(), "&1 /R&&D/a_M.dat");
}

TEST(RecentLogsMenu, LongPathsKeepTheirStartAndTheirName) {
    struct Case {
        const char* pszName;
        std::string path;
        int nMaxChars;
        std::string expected;
    };
    // The escaped bytes are one ellipsis in UTF-8 and count as one character. With 24 allowed,
    // "/srv/…/station/a_M.dat" takes 22, and "march/" would make it 28. With 30 allowed the 28
    // fit, but "2024/" would make 33. The path in Chinese has exactly 22 characters and 44 bytes,
    // so counting bytes would shorten it.
    const Case cases[] = {
        {"short: as it is", "/srv/logs/a_M.dat", 40, "/srv/logs/a_M.dat"},
        {"the middle folders go", "/srv/logs/2024/march/station/a_M.dat", 24,
         "/srv/\xE2\x80\xA6/station/a_M.dat"},
        {"as many last folders as fit", "/srv/logs/2024/march/station/a_M.dat", 30,
         "/srv/\xE2\x80\xA6/march/station/a_M.dat"},
        {"the name kept whole however long", "/srv/logs/x/a_very_long_log_name_of_a_station_M.dat",
         20, "/srv/\xE2\x80\xA6/a_very_long_log_name_of_a_station_M.dat"},
        {"characters, not bytes, count", "/資料/記錄/二〇二四/三月/站_M.dat", 22,
         "/資料/記錄/二〇二四/三月/站_M.dat"},
        {"nothing between the start and the name", "/a_very_long_folder_name/a_very_long_M.dat", 10,
         "/a_very_long_folder_name/a_very_long_M.dat"},
        {"control characters show as ?", "/srv/a\tb\n_M.dat", 40, "/srv/a?b?_M.dat"},
#ifdef _WIN32
        {"a drive and backslashes", "C:\\Users\\someone\\Documents\\logs\\2024\\a_M.dat", 25,
         "C:\\\xE2\x80\xA6\\logs\\2024\\a_M.dat"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        EXPECT_EQ(std::string(ShortenPathForMenu(c.path.c_str(), c.nMaxChars).GetString()),
                  c.expected);
    }
}

}  // namespace
