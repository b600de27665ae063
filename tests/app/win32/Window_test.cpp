// The program's window on Windows, started as the program starts it (the application
// object with a log on its command line) and driven by the mouse from inside its own
// message loops: what the native list, header, buttons and message boxes do with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/LogViewApp.h"
#include "app/LogViewDialog.h"
#include "platform/ui/ResourceModule.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "tests/app/win32/WinDriver.h"

namespace {

std::filesystem::path PathOfUtf8(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

constexpr int kStepMs = 50;
constexpr int kLastValueColumn = 3;

// The sample's copy in a directory of its own: Fix Data rewrites it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        AfxSetResourceHandle(&QuarnelResources());
        m_dir =
            std::filesystem::temp_directory_path() /
            ("quarnel-window-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_path = m_dir / "sample_D.dat";
        std::filesystem::copy_file(PathOfUtf8(QUARNEL_SAMPLES "/sample_D.dat"), m_path);
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::remove_all(m_dir, error);
    }

    // Starts the application on the log as its command line names it, runs steps once its
    // window is up, and gives back when the window has ended.
    void RunProgram(const std::function<void(CLogViewDialog&)>& steps) {
        theApp.m_arguments = {CString(Utf8OfPath(m_path).c_str())};
        // The steps start once the window shows, its log listed (the listing runs beside the
        // window, in a message loop of its own, before the window shows).
        std::function<void()> start = [&start, steps] {
            auto* pDialog = dynamic_cast<CLogViewDialog*>(AfxGetMainWnd());
            if (pDialog == nullptr || pDialog->m_hWnd == nullptr || !pDialog->IsWindowVisible() ||
                IsBackgroundWorkRunning()) {
                windriver::After(kStepMs, start);
                return;
            }
            steps(*pDialog);
            // Whatever the steps found, the window ends as the user ends it.
            windriver::ClickButton(pDialog->GetDlgItem(IDCANCEL));
        };
        windriver::After(kStepMs, start);
        EXPECT_FALSE(theApp.InitInstance());
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
    }

    std::vector<std::string> Column(CLogViewDialog& dialog, int nColumn) {
        std::vector<std::string> cells;
        for (int i = 0; i < windriver::RowCount(dialog.GetList().m_hWnd); ++i) {
            cells.push_back(windriver::CellText(dialog.GetList().m_hWnd, i, nColumn));
        }
        return cells;
    }

    std::filesystem::path m_dir;
    std::filesystem::path m_path;
};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

TEST_F(WindowTest, LogOnTheCommandLineIsListedWithItsPathAsTitle) {
    RunProgram([&](CLogViewDialog& dialog) {
        EXPECT_EQ(windriver::TopLevelTitle(dialog.m_hWnd), Utf8OfPath(m_path));
        EXPECT_EQ(windriver::RowCount(dialog.GetList().m_hWnd), 12);
        EXPECT_EQ(windriver::CellText(dialog.GetList().m_hWnd, 0, 0), "1709280000");
        EXPECT_EQ(windriver::CellText(dialog.GetList().m_hWnd, 0, 1), "2024/03/01 00:00:00");
        // The listing's work gave the commands back.
        EXPECT_TRUE(windriver::IsEnabled(dialog.GetDlgItem(IDOK)));
        EXPECT_TRUE(windriver::IsEnabled(dialog.GetDlgItem(IDC_FIX_DATA)));
        EXPECT_TRUE(windriver::SystemMenuHas(dialog.m_hWnd, IDM_ABOUTBOX));
    });
}

TEST_F(WindowTest, HeadingClicksSortUpThenDownAndMarkTheColumn) {
    RunProgram([&](CLogViewDialog& dialog) {
        auto numbers = [&] {
            std::vector<double> values;
            for (const std::string& cell : Column(dialog, kLastValueColumn)) {
                values.push_back(std::strtod(cell.c_str(), nullptr));
            }
            return values;
        };
        windriver::ClickHeading(dialog.GetList().m_hWnd, kLastValueColumn);
        std::vector<double> up = numbers();
        ASSERT_EQ(up.size(), 12u);
        EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
        EXPECT_EQ(dialog.GetList().GetSortColumn(), kLastValueColumn);
        HDITEM item{};
        item.mask = HDI_FORMAT;
        ASSERT_TRUE(dialog.GetList().GetHeaderCtrl()->GetItem(kLastValueColumn, &item));
        EXPECT_NE(item.fmt & HDF_OWNERDRAW, 0);

        windriver::ClickHeading(dialog.GetList().m_hWnd, kLastValueColumn);
        std::vector<double> down = numbers();
        EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
    });
}

TEST_F(WindowTest, FixDataTellsItsOutcomeInAMessageBox) {
    RunProgram([&](CLogViewDialog& dialog) {
        std::vector<std::string> texts;
        // The box is modal: the look at it runs from inside its own loop.
        std::function<void(int)> readBox = [&](int nTriesLeft) {
            const std::string text = windriver::MessageBoxText(dialog.m_hWnd);
            if (!text.empty() || nTriesLeft == 0) {
                texts.push_back(text);
                windriver::CloseMessageBox(dialog.m_hWnd);
                return;
            }
            windriver::After(kStepMs, [&readBox, nTriesLeft] { readBox(nTriesLeft - 1); });
        };
        windriver::After(kStepMs, [&] { readBox(100); });
        windriver::ClickButton(dialog.GetDlgItem(IDC_FIX_DATA));
        windriver::After(kStepMs, [&] { readBox(100); });
        windriver::ClickButton(dialog.GetDlgItem(IDC_FIX_DATA));

        ASSERT_EQ(texts.size(), 2u);
        EXPECT_PRED2(Contains, texts[0], "修復前 12 筆記錄");
        EXPECT_PRED2(Contains, texts[0], (Utf8OfPath(m_path) + ".bak").c_str());
        EXPECT_PRED2(Contains, texts[1], "不需要修復");
        // Listed again from the repaired log, under the same title.
        EXPECT_EQ(windriver::TopLevelTitle(dialog.m_hWnd), Utf8OfPath(m_path));
        EXPECT_GT(windriver::RowCount(dialog.GetList().m_hWnd), 0);
    });
}

}  // namespace
