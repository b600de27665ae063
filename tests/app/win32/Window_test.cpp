// The program's window on Windows, started as the program starts it (the application
// object with a log on its command line) and driven by the mouse from inside its own
// message loops: what the native list, header, buttons and message boxes do with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/LogViewApp.h"
#include "app/LogViewDialog.h"
#include "platform/os/Files.h"
#include "platform/ui/Dc.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ResourceModule.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "res/Version.h"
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
constexpr unsigned kEscapeKey = 0x1B;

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

// Pumps the window's messages, as its loop would, until done() or many looks.
void PumpUntil(const std::function<bool()>& done) {
    for (int nTry = 0; nTry < 500 && !done(); ++nTry) {
        windriver::Pump();
    }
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

TEST_F(WindowTest, WindowIsLaidOutAsItsTemplateInAMingFace) {
    RunProgram([&](CLogViewDialog& dialog) {
        const DialogTemplate* pTemplate = dialog.GetTemplate();
        ASSERT_NE(pTemplate, nullptr);
        // Each of a control's four numbers in pixels, as the dialog manager places it.
        for (const DialogItemTemplate& item : pTemplate->items) {
            const windriver::Box pixels =
                windriver::DialogUnitsToPixels(dialog.m_hWnd, {item.x, item.y, item.cx, item.cy});
            windriver::Box placed = windriver::PlaceInParent(dialog.GetDlgItem(item.id));
            // The list gives the line under its rows its lower part.
            if (item.id == IDC_LOG_LIST) {
                void* hFooter = windriver::FooterOf(dialog.GetList().m_hWnd);
                ASSERT_NE(hFooter, nullptr);
                placed.bottom = windriver::PlaceInParent(hFooter).bottom;
            }
            EXPECT_EQ(placed.left, pixels.left) << item.id;
            EXPECT_EQ(placed.top, pixels.top) << item.id;
            EXPECT_EQ(placed.right - placed.left, pixels.right) << item.id;
            EXPECT_EQ(placed.bottom - placed.top, pixels.bottom) << item.id;
        }
        // The template's face where it is installed, else a Ming face of Traditional Chinese.
        const std::string face = windriver::FontFace(dialog.m_hWnd);
        const std::vector<std::string> ming = {pTemplate->typeface, "新細明體", "細明體",
                                               "PMingLiU",          "MingLiU",  "AR PL UMing TW"};
        EXPECT_NE(std::find(ming.begin(), ming.end(), face), ming.end()) << face;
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

TEST_F(WindowTest, SortMarkIsDrawnInTheSortedItemOnly) {
    RunProgram([&](CLogViewDialog& dialog) {
        const HWND hList = dialog.GetList().m_hWnd;
        // The header object draws an item once it has marked it: on the face colour, with
        // the mark's edges in the strip only while the item is the sorted one.
        auto marked = [&](int nColumn) {
            const std::vector<unsigned> strip = windriver::MarkStrip(hList, nColumn);
            return std::any_of(strip.begin(), strip.end(), [](unsigned crPixel) {
                return crPixel != GetSysColor(COLOR_BTNFACE);
            });
        };
        const std::vector<unsigned> first = windriver::MarkStrip(hList, 0);
        ASSERT_FALSE(first.empty());
        windriver::ClickHeading(hList, 0);
        EXPECT_NE(windriver::MarkStrip(hList, 0), first);
        EXPECT_TRUE(marked(0));
        windriver::ClickHeading(hList, 1);
        EXPECT_FALSE(marked(0));
        EXPECT_TRUE(marked(1));
    });
}

TEST_F(WindowTest, MarkedOnlyViewSaysSoAtTheListsFoot) {
    RunProgram([&](CLogViewDialog& dialog) {
        const HWND hList = dialog.GetList().m_hWnd;
        // The line gives the log's kind and records, then check's verdict.
        PumpUntil([&] { return Contains(windriver::FooterText(hList), "需要修復"); });
        EXPECT_PRED2(Contains, windriver::FooterText(hList), "每日記錄：12 筆記錄");
        windriver::PressKeys(hList, "CS", 'X');
        PumpUntil([&] { return Contains(windriver::FooterText(hList), "共 12 筆記錄"); });
        // The sample marks two of its twelve records.
        EXPECT_PRED2(Contains, windriver::FooterText(hList), "：2 筆，共 12 筆記錄");
        EXPECT_EQ(windriver::RowCount(hList), 2);
        windriver::PressKeys(hList, "CS", 'X');
        PumpUntil([&] { return !Contains(windriver::FooterText(hList), "共 12 筆記錄"); });
        EXPECT_FALSE(Contains(windriver::FooterText(hList), "只顯示"));
        EXPECT_EQ(windriver::RowCount(hList), 12);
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

// The program itself, as a shell starts it: its wide command line names a log in a folder
// whose name the ANSI code page cannot write.
TEST_F(WindowTest, ProgramOpensTheLogItsCommandLineNamesWithThePathAsTitle) {
    const std::filesystem::path dir = m_dir / PathOfUtf8("記錄 Ωμέγα");
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "sample_D.dat";
    std::filesystem::copy_file(m_path, log);
    unsigned nExit = 1;
    EXPECT_TRUE(windriver::StartAndClose(QUARNEL_EXE, Utf8OfPath(log), Utf8OfPath(log), &nExit));
    EXPECT_EQ(nExit, 0u);
}

// Runs check from inside the loop of whatever comes up next (a box, a menu), as soon as
// ready() says it is up; gives up after many looks.
void WhenUp(std::function<bool()> ready, std::function<void()> check, int nTriesLeft = 200) {
    windriver::After(kStepMs, [ready, check, nTriesLeft] {
        if (ready() || nTriesLeft == 0) {
            check();
            return;
        }
        WhenUp(ready, check, nTriesLeft - 1);
    });
}

CString LoadText(UINT nID) {
    CString text;
    text.LoadString(nID);
    return text;
}

TEST_F(WindowTest, ListsContextMenuHoldsItsItemsWithShortcutsAndTheChart) {
    RunProgram([&](CLogViewDialog& dialog) {
        std::vector<std::string> items;
        WhenUp([] { return !windriver::PopupMenuItems().empty(); },
               [&] {
                   items = windriver::PopupMenuItems();
                   windriver::ClosePopupMenu();
               });
        windriver::RightClick(dialog.GetList().m_hWnd);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.front(), std::string(LoadText(IDS_MENU_BROWSE).GetString()) + "\tCtrl+O");
        EXPECT_NE(std::find(items.begin(), items.end(),
                            std::string(LoadText(IDS_MENU_COPY).GetString()) + "\tCtrl+C"),
                  items.end());
        EXPECT_NE(
            std::find(items.begin(), items.end(),
                      std::string(LoadText(IDS_MENU_MARKED_ONLY).GetString()) + "\tCtrl+Shift+X"),
            items.end());
        EXPECT_NE(std::find(items.begin(), items.end(),
                            std::string(LoadText(IDS_MENU_CHART).GetString()) + "\tCtrl+G"),
                  items.end());
    });
}

TEST_F(WindowTest, ShortcutOfTheListsMenuRunsItsCommand) {
    RunProgram([&](CLogViewDialog& dialog) {
        std::string title;
        WhenUp([&] { return !windriver::OwnedBoxTitle(dialog.m_hWnd).empty(); },
               [&] {
                   title = windriver::OwnedBoxTitle(dialog.m_hWnd);
                   windriver::CancelOwnedBox(dialog.m_hWnd, IDCANCEL);
               });
        windriver::PressKeys(dialog.GetList().m_hWnd, "C", 'L');
        // The keys reach the window through its loop; the box comes up from there.
        bool bDone = false;
        WhenUp([&] { return !title.empty(); }, [&] { bDone = true; });
        while (!bDone) {
            windriver::Pump();
        }
        EXPECT_EQ(title, LoadText(IDS_GOTO_TITLE).GetString());
    });
}

TEST_F(WindowTest, AboutItemOfTheSystemMenuShowsTheAboutBox) {
    RunProgram([&](CLogViewDialog& dialog) {
        std::string title;
        bool bDone = false;
        WhenUp([&] { return !windriver::OwnedBoxTitle(dialog.m_hWnd).empty(); },
               [&] {
                   title = windriver::OwnedBoxTitle(dialog.m_hWnd);
                   windriver::CancelOwnedBox(dialog.m_hWnd, IDOK);
                   bDone = true;
               });
        windriver::ChooseSystemCommand(dialog.m_hWnd, IDM_ABOUTBOX);
        while (!bDone) {
            windriver::Pump();
        }
        EXPECT_EQ(title, "關於 Quarnel");
    });
}

// The ways a user stops long work: 取消, or Escape wherever the focus is.
struct StopCase {
    const char* name;
    bool bEscape;
};

const StopCase kStopCases[] = {{"CancelButton", false}, {"EscapeKey", true}};

class LongWorkTest : public WindowTest, public testing::WithParamInterface<StopCase> {};

TEST_P(LongWorkTest, ShowsItsProgressWaitsForItAndStops) {
    RunProgram([&](CLogViewDialog& dialog) {
        std::string panel;
        bool bFixDataWaited = false;
        bool bCancelOffered = false;
        WhenUp([&] { return !windriver::ProgressPanelText(dialog.GetList().m_hWnd).empty(); },
               [&] {
                   panel = windriver::ProgressPanelText(dialog.GetList().m_hWnd);
                   bFixDataWaited = !windriver::IsEnabled(dialog.GetDlgItem(IDC_FIX_DATA));
                   bCancelOffered = windriver::IsEnabled(dialog.GetDlgItem(IDCANCEL));
                   if (GetParam().bEscape) {
                       windriver::PressKeys(dialog.GetList().m_hWnd, "", kEscapeKey);
                   } else {
                       windriver::ClickButton(dialog.GetDlgItem(IDCANCEL));
                   }
               });
        // Work that only ends when cancelled: the panel is sure to come.
        const WorkEnd end =
            RunBackgroundWork(dialog.GetList(), "測試中", [](WorkProgress& progress) {
                progress.SetDone(0.5);
                while (!progress.Cancelled()) {
                    std::this_thread::yield();
                }
            });
        EXPECT_EQ(end, WorkEnd::Cancelled);
        EXPECT_EQ(panel, "測試中");
        EXPECT_TRUE(bFixDataWaited);
        EXPECT_TRUE(bCancelOffered);
        // Afterwards the panel is gone, the commands back, the window still up.
        EXPECT_EQ(windriver::ProgressPanelText(dialog.GetList().m_hWnd), "");
        EXPECT_TRUE(windriver::IsEnabled(dialog.GetDlgItem(IDC_FIX_DATA)));
        EXPECT_TRUE(dialog.IsWindowVisible());
    });
}

INSTANTIATE_TEST_SUITE_P(Stops, LongWorkTest, testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Escape stops a repair started by a click on Fix Data: the button, made to wait, hands the
// keys to the list, where Escape is the window's cancel. The repair's read of the log is held
// until the key was handled, as a large log on a slow disk holds it.
TEST_F(WindowTest, EscapeStopsAFixDataStartedByAClick) {
    std::atomic<bool> bArmed{false}, bReleased{false};
    os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
        if (op == os::FileOp::Read && bArmed.exchange(false)) {
            const auto start = std::chrono::steady_clock::now();
            while (!bReleased &&
                   std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return 0;
    });
    RunProgram([&](CLogViewDialog& dialog) {
        std::string text;
        bool bListHadTheKeys = false;
        WhenUp([&] { return !windriver::ProgressPanelText(dialog.GetList().m_hWnd).empty(); },
               [&] {
                   bListHadTheKeys = windriver::HasFocus(dialog.GetList().m_hWnd);
                   windriver::PressKeyWhereFocused(kEscapeKey);
                   windriver::After(kStepMs, [&] { bReleased = true; });
               });
        WhenUp([&] { return !windriver::MessageBoxText(dialog.m_hWnd).empty(); },
               [&] {
                   text = windriver::MessageBoxText(dialog.m_hWnd);
                   windriver::CloseMessageBox(dialog.m_hWnd);
               },
               400);
        bArmed = true;
        windriver::ClickButton(dialog.GetDlgItem(IDC_FIX_DATA));
        EXPECT_TRUE(bListHadTheKeys);
        EXPECT_PRED2(Contains, text, "應要求而停止");
        EXPECT_TRUE(dialog.IsWindowVisible());
        EXPECT_TRUE(windriver::HasFocus(dialog.GetList().m_hWnd));
    });
    os::SetFileFaultHook(nullptr);
    // Nothing changed: no backup was made.
    EXPECT_FALSE(std::filesystem::exists(m_path.string() + ".bak"));
}

TEST_F(WindowTest, BrowseListsTheLogChosenInTheOpenDialog) {
    const std::filesystem::path other = m_dir / "sample_M.dat";
    std::filesystem::copy_file(PathOfUtf8(QUARNEL_SAMPLES "/sample_M.dat"), other);
    RunProgram([&](CLogViewDialog& dialog) {
        bool bChosen = false;
        WhenUp([&] { return !windriver::OwnedBoxTitle(dialog.m_hWnd).empty(); },
               [&] { bChosen = windriver::ChooseInFileDialog(dialog.m_hWnd, Utf8OfPath(other)); });
        windriver::ClickButton(dialog.GetDlgItem(IDOK));
        EXPECT_TRUE(bChosen);
        EXPECT_EQ(windriver::TopLevelTitle(dialog.m_hWnd), Utf8OfPath(other));
        EXPECT_EQ(windriver::RowCount(dialog.GetList().m_hWnd), 13);
        EXPECT_EQ(windriver::CellText(dialog.GetList().m_hWnd, 0, 0), "1710525600");
    });
}

TEST_F(WindowTest, FileDroppedOnTheWindowIsListed) {
    const std::filesystem::path other = m_dir / PathOfUtf8("拖放 M.dat");
    std::filesystem::copy_file(PathOfUtf8(QUARNEL_SAMPLES "/sample_M.dat"), other);
    RunProgram([&](CLogViewDialog& dialog) {
        windriver::DropFile(dialog.m_hWnd, Utf8OfPath(other));
        PumpUntil([&] { return windriver::RowCount(dialog.GetList().m_hWnd) == 13; });
        EXPECT_EQ(windriver::TopLevelTitle(dialog.m_hWnd), Utf8OfPath(other));
        EXPECT_EQ(windriver::RowCount(dialog.GetList().m_hWnd), 13);
    });
}

TEST_F(WindowTest, CtrlCPutsTheSelectedRowsOnTheClipboardAsLines) {
    RunProgram([&](CLogViewDialog& dialog) {
        ASSERT_TRUE(SelectRowRuns(dialog.GetList(), {{0, 1}}, 0));
        windriver::PressKeys(dialog.GetList().m_hWnd, "C", 'C');
        PumpUntil([] { return !windriver::ClipboardText().empty(); });
        const std::string text = windriver::ClipboardText();
        // The headings, then the rows, each line ended by CR LF as Windows pastes them.
        std::vector<std::string> lines;
        for (size_t at = 0; at < text.size();) {
            const size_t end = text.find("\r\n", at);
            ASSERT_NE(end, std::string::npos) << "a line without CR LF: " << text.substr(at);
            lines.push_back(text.substr(at, end - at));
            at = end + 2;
        }
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[1].rfind(windriver::CellText(dialog.GetList().m_hWnd, 0, 0), 0), 0u);
        EXPECT_EQ(lines[2].rfind(windriver::CellText(dialog.GetList().m_hWnd, 1, 0), 0), 0u);
    });
}

TEST_F(WindowTest, GrownWindowStretchesTheListAndKeepsTheButtonsAtTheirEdges) {
    RunProgram([&](CLogViewDialog& dialog) {
        const auto list = windriver::PlaceInParent(dialog.GetList().m_hWnd);
        const auto browse = windriver::PlaceInParent(dialog.GetDlgItem(IDOK));
        const auto fix = windriver::PlaceInParent(dialog.GetDlgItem(IDC_FIX_DATA));
        windriver::GrowBy(dialog.m_hWnd, 100, 60);
        const auto grownList = windriver::PlaceInParent(dialog.GetList().m_hWnd);
        const auto grownBrowse = windriver::PlaceInParent(dialog.GetDlgItem(IDOK));
        const auto grownFix = windriver::PlaceInParent(dialog.GetDlgItem(IDC_FIX_DATA));
        EXPECT_EQ(grownList.left, list.left);
        EXPECT_EQ(grownList.top, list.top);
        EXPECT_EQ(grownList.right, list.right + 100);
        EXPECT_EQ(grownList.bottom, list.bottom + 60);
        EXPECT_EQ(grownBrowse.left, browse.left + 100);
        EXPECT_EQ(grownBrowse.top, browse.top);
        EXPECT_EQ(grownFix.left, fix.left + 100);
        EXPECT_EQ(grownFix.top, fix.top + 60);
        // Never smaller than it was made.
        windriver::GrowBy(dialog.m_hWnd, -300, -300);
        EXPECT_EQ(windriver::PlaceInParent(dialog.GetList().m_hWnd).right, list.right);
    });
}

TEST(ProgramFileTest, VersionRecordCarriesTheProjectsVersion) {
    unsigned nVersion[4] = {};
    ASSERT_TRUE(windriver::FileVersion(QUARNEL_EXE, nVersion));
    const unsigned nExpected[4] = {QUARNEL_VERSION_NUMBERS};
    EXPECT_EQ(std::vector<unsigned>(nVersion, nVersion + 4),
              std::vector<unsigned>(nExpected, nExpected + 4));
}

}  // namespace
