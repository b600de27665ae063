// The window at a high DPI: the program declares itself per-monitor aware, so the system
// scales nothing for it and every length must come out at the screen's scale. The system's
// DPI is taken when a process starts, so each scale is a process of its own: this program
// started again (a child) at 96 and at 144 dots per inch, measuring its window and a message
// box into a report that the parent compares. Changing the start-up DPI touches every
// process that starts meanwhile: CTest runs these alone (app_win32.high_dpi, RUN_SERIAL),
// hence the DISABLED_ names, which keep them out of the suite's parallel run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/LogViewApp.h"
#include "app/LogViewDialog.h"
#include "platform/ui/HeaderCtrl.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "res/Version.h"
#include "tests/app/win32/WinDriver.h"

namespace {

constexpr char kReportVariable[] = "QUARNEL_DPI_REPORT";
constexpr int kStepMs = 50;

std::filesystem::path PathOfUtf8(const std::string& name) {
    return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8OfPath(const std::filesystem::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// A report: per key, the lines of numbers written under it, in order.
using Report = std::map<std::string, std::vector<std::vector<int>>>;

void WriteParts(std::ostream& out, const char* key, void* hWnd) {
    for (const windriver::Part& part : windriver::ChildParts(hWnd)) {
        out << key << ' ' << part.place.left << ' ' << part.place.top << ' ' << part.place.right
            << ' ' << part.place.bottom << ' ' << part.nTextWidth << ' '
            << (part.className == "Button" ? 1 : 0) << '\n';
    }
}

Report ReadReport(const std::filesystem::path& path) {
    Report report;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        std::vector<int> numbers;
        for (int n = 0; fields >> n;) {
            numbers.push_back(n);
        }
        report[key].push_back(numbers);
    }
    return report;
}

// The child: the program's window on the sample log, per-monitor aware as the program's
// manifest makes it, measured; then a message box over it, measured.
TEST(HighDpiChildTest, DISABLED_MeasureTheWindow) {
    const char* pszReport = std::getenv(kReportVariable);
    if (pszReport == nullptr) {
        GTEST_SKIP() << "run by HighDpiTest with " << kReportVariable << " set";
    }
    ASSERT_TRUE(windriver::BecomePerMonitorAware());
    AfxSetResourceHandle(&QuarnelResources());
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("quarnel-dpi-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "sample_D.dat";
    std::filesystem::copy_file(PathOfUtf8(QUARNEL_SAMPLES "/sample_D.dat"), log,
                               std::filesystem::copy_options::overwrite_existing);

    std::ostringstream out;
    theApp.m_arguments = {CString(Utf8OfPath(log).c_str())};
    std::function<void()> start = [&] {
        auto* pDialog = dynamic_cast<CLogViewDialog*>(AfxGetMainWnd());
        if (pDialog == nullptr || pDialog->m_hWnd == nullptr || !pDialog->IsWindowVisible() ||
            IsBackgroundWorkRunning()) {
            windriver::After(kStepMs, start);
            return;
        }
        CLogViewDialog& dialog = *pDialog;
        const windriver::Box client = windriver::ClientBox(dialog.m_hWnd);
        out << "dpi " << windriver::WindowDpi(dialog.m_hWnd) << '\n';
        out << "client " << client.right << ' ' << client.bottom << '\n';
        WriteParts(out, "part", dialog.m_hWnd);
        CHeaderCtrl* pHeader = dialog.GetList().GetHeaderCtrl();
        for (int i = 0; pHeader != nullptr && i < pHeader->GetItemCount(); ++i) {
            HDITEM item{};
            item.mask = HDI_WIDTH;
            pHeader->GetItem(i, &item);
            out << "column " << item.cxy << '\n';
        }
        if (pHeader != nullptr) {
            const windriver::Box header = windriver::PlaceInParent(pHeader->m_hWnd);
            out << "header " << header.bottom - header.top << '\n';
        }
        // The box's parts once it is up; then it goes as the user's OK ends it.
        std::function<void()> measureBox = [&] {
            void* hBox = windriver::MessageBoxOf(dialog.m_hWnd);
            if (hBox == nullptr) {
                windriver::After(kStepMs, measureBox);
                return;
            }
            const windriver::Box box = windriver::ClientBox(hBox);
            out << "box " << box.right << ' ' << box.bottom << '\n';
            WriteParts(out, "boxpart", hBox);
            windriver::CloseMessageBox(dialog.m_hWnd);
        };
        windriver::After(kStepMs, measureBox);
        dialog.MessageBox("記錄檔的大小不是記錄的整數倍：最後 7 個位元組已略過。", "Quarnel",
                          MB_OK | MB_ICONWARNING);
        windriver::ClickButton(dialog.GetDlgItem(IDCANCEL));
    };
    windriver::After(kStepMs, start);
    EXPECT_FALSE(theApp.InitInstance());
    std::ofstream(PathOfUtf8(pszReport)) << out.str();
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// Every part lies inside its window's client area, and a button's text fits its button.
void ExpectNothingClipped(const Report& report, const char* partKey, const char* clientKey,
                          int nDpi) {
    SCOPED_TRACE(std::string(partKey) + " at " + std::to_string(nDpi));
    ASSERT_EQ(report.count(clientKey), 1u);
    const std::vector<int>& client = report.at(clientKey).front();
    ASSERT_EQ(client.size(), 2u);
    ASSERT_GT(report.count(partKey), 0u);
    for (const std::vector<int>& part : report.at(partKey)) {
        ASSERT_EQ(part.size(), 6u);
        const int left = part[0], top = part[1], right = part[2], bottom = part[3];
        EXPECT_GE(left, 0);
        EXPECT_GE(top, 0);
        EXPECT_LE(right, client[0]) << "a part reaches past the right edge";
        EXPECT_LE(bottom, client[1]) << "a part reaches past the bottom edge";
        if (part[5] == 1) {
            EXPECT_LE(part[4], right - left) << "a button's text is wider than its button";
        }
    }
}

TEST(HighDpiTest, DISABLED_WindowAndMessageBoxScaleWithTheStartUpDpi) {
    std::map<int, Report> reports;
    for (const int nDpi : {96, 144}) {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() /
            ("quarnel-dpi-report-" + std::to_string(nDpi) + "-" + std::to_string(std::rand()));
        const unsigned nFormer = windriver::SetStartUpDpi(nDpi);
        const int nExit = windriver::RunThisProgram("HighDpiChildTest.DISABLED_MeasureTheWindow",
                                                    kReportVariable, Utf8OfPath(path));
        windriver::RestoreStartUpDpi(nFormer);
        ASSERT_EQ(nExit, 0) << "the child at " << nDpi << " failed";
        reports[nDpi] = ReadReport(path);
        std::filesystem::remove(path);
        ASSERT_EQ(reports[nDpi].count("dpi"), 1u) << "the child at " << nDpi << " wrote nothing";
        if (reports[nDpi].at("dpi").front().at(0) != nDpi) {
            GTEST_SKIP() << "the system did not start the program at " << nDpi
                         << " DPI from LogPixels";
        }
    }
    const Report& normal = reports[96];
    const Report& high = reports[144];
    // The template's parts scale with its font (dialog units); the columns, set in pixels at
    // 96 by the program, by exactly 1.5.
    const auto ratio = [](int nHigh, int nNormal) { return static_cast<double>(nHigh) / nNormal; };
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(ratio(high.at("client")[0][i], normal.at("client")[0][i]), 1.5, 0.15)
            << "client side " << i;
        EXPECT_NEAR(ratio(high.at("box")[0][i], normal.at("box")[0][i]), 1.5, 0.2)
            << "message box side " << i;
    }
    ASSERT_EQ(normal.at("column").size(), high.at("column").size());
    for (size_t i = 0; i < normal.at("column").size(); ++i) {
        EXPECT_EQ(high.at("column")[i][0], (normal.at("column")[i][0] * 3 + 1) / 2)
            << "column " << i;
    }
    EXPECT_NEAR(ratio(high.at("header")[0][0], normal.at("header")[0][0]), 1.5, 0.2);
    for (const auto& [nDpi, report] : reports) {
        ExpectNothingClipped(report, "part", "client", nDpi);
        ExpectNothingClipped(report, "boxpart", "box", nDpi);
    }
}

std::vector<int> ColumnWidths(CLogViewDialog& dialog) {
    std::vector<int> widths;
    CHeaderCtrl* pHeader = dialog.GetList().GetHeaderCtrl();
    for (int i = 0; pHeader != nullptr && i < pHeader->GetItemCount(); ++i) {
        HDITEM item{};
        item.mask = HDI_WIDTH;
        pHeader->GetItem(i, &item);
        widths.push_back(item.cxy);
    }
    return widths;
}

// A move to a monitor of another scale (WM_DPICHANGED, sent here as the system sends it):
// the columns scale with it, the buttons keep their corners, the line under the rows stays
// right below the list, and the way back gives the first widths again.
TEST(DpiChangeTest, MoveToAnotherScaleScalesWhatTheProgramSetInPixels) {
    AfxSetResourceHandle(&QuarnelResources());
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("quarnel-dpi-change-" + std::to_string(std::rand()));
    std::filesystem::create_directories(dir);
    const std::filesystem::path log = dir / "sample_D.dat";
    std::filesystem::copy_file(PathOfUtf8(QUARNEL_SAMPLES "/sample_D.dat"), log,
                               std::filesystem::copy_options::overwrite_existing);
    theApp.m_arguments = {CString(Utf8OfPath(log).c_str())};
    std::function<void()> start = [&] {
        auto* pDialog = dynamic_cast<CLogViewDialog*>(AfxGetMainWnd());
        if (pDialog == nullptr || pDialog->m_hWnd == nullptr || !pDialog->IsWindowVisible() ||
            IsBackgroundWorkRunning()) {
            windriver::After(kStepMs, start);
            return;
        }
        CLogViewDialog& dialog = *pDialog;
        const unsigned nDpi = windriver::WindowDpi(dialog.m_hWnd);
        const std::vector<int> first = ColumnWidths(dialog);
        const windriver::Box client = windriver::ClientBox(dialog.m_hWnd);
        const windriver::Box fix = windriver::PlaceInParent(dialog.GetDlgItem(IDC_FIX_DATA));

        windriver::SendDpiChanged(dialog.m_hWnd, nDpi * 3 / 2, nDpi);
        const std::vector<int> wider = ColumnWidths(dialog);
        EXPECT_EQ(wider.size(), first.size());
        for (size_t i = 0; i < first.size() && i < wider.size(); ++i) {
            EXPECT_NEAR(wider[i], first[i] * 1.5, 1.0) << "column " << i;
        }
        const windriver::Box grown = windriver::ClientBox(dialog.m_hWnd);
        EXPECT_NEAR(grown.right, client.right * 1.5, 20);
        EXPECT_NEAR(grown.bottom, client.bottom * 1.5, 20);
        const windriver::Box fixGrown = windriver::PlaceInParent(dialog.GetDlgItem(IDC_FIX_DATA));
        EXPECT_NEAR(grown.right - fixGrown.right, (client.right - fix.right) * 1.5, 2);
        EXPECT_NEAR(grown.bottom - fixGrown.bottom, (client.bottom - fix.bottom) * 1.5, 2);
        const windriver::Box list = windriver::PlaceInParent(dialog.GetList().m_hWnd);
        void* hFooter = windriver::FooterOf(dialog.GetList().m_hWnd);
        EXPECT_NE(hFooter, nullptr);
        if (hFooter != nullptr) {
            const windriver::Box footer = windriver::PlaceInParent(hFooter);
            EXPECT_EQ(footer.top, list.bottom);
            EXPECT_LE(footer.bottom, grown.bottom);
        }

        windriver::SendDpiChanged(dialog.m_hWnd, nDpi, nDpi * 3 / 2);
        const std::vector<int> back = ColumnWidths(dialog);
        for (size_t i = 0; i < first.size() && i < back.size(); ++i) {
            EXPECT_NEAR(back[i], first[i], 1) << "column " << i;
        }
        windriver::ClickButton(dialog.GetDlgItem(IDCANCEL));
    };
    windriver::After(kStepMs, start);
    EXPECT_FALSE(theApp.InitInstance());
    std::error_code error;
    std::filesystem::remove_all(dir, error);
}

// What makes the system treat the programs as they expect: quarnel.exe and quarnel-cli.exe
// each carry the project's version, the icon and a manifest asking for per-monitor scaling
// (v2, with the older forms beside it) and long paths.
TEST(ProgramFileTest, BothProgramsCarryVersionIconAndManifest) {
    struct Case {
        const char* program;
        const char* originalName;
    };
    const Case cases[] = {{QUARNEL_EXE, "Quarnel.EXE"}, {QUARNEL_CLI_EXE, "quarnel-cli.exe"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        unsigned nVersion[4] = {};
        ASSERT_TRUE(windriver::FileVersion(c.program, nVersion));
        const unsigned nExpected[4] = {QUARNEL_VERSION_NUMBERS};
        EXPECT_EQ(std::vector<unsigned>(nVersion, nVersion + 4),
                  std::vector<unsigned>(nExpected, nExpected + 4));
        EXPECT_EQ(windriver::FileVersionText(c.program, "OriginalFilename"), c.originalName);
        EXPECT_EQ(windriver::FileVersionText(c.program, "FileVersion"), QUARNEL_VERSION_COMMAS);
        EXPECT_TRUE(windriver::FileHasIcon(c.program));
        const std::string manifest = windriver::FileManifest(c.program);
        for (const char* pszPart : {">PerMonitorV2, PerMonitor</dpiAwareness>",
                                    ">true/pm</dpiAware>", ">true</longPathAware>"}) {
            EXPECT_NE(manifest.find(pszPart), std::string::npos) << pszPart;
        }
    }
}

}  // namespace
