// What is wrong with a listed log, in view: the check runs beside the window once the rows
// show, and its counts, its problem rows and their keys follow when it ends.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>

#include "DialogTesting.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "tests/datalog/LogFixture.h"

namespace {

using namespace dialog_testing;

std::string Footer(QWidget* window) {
    auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
    auto* line = view->findChild<QLabel*>();
    return line != nullptr && line->isVisible() ? line->text().toStdString() : "";
}

void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    window->activateWindow();
    QApplication::processEvents();
    PressKey(window, key, modifiers);
}

// The window's events run until the check of the listed table has come back, for a few
// seconds at most.
bool WaitForCheck(CLogViewDialog& dialog) {
    QElapsedTimer timer;
    timer.start();
    CSortListCtrl& list = dialog.GetList();
    while (timer.elapsed() < 10000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const auto& pProblems = list.GetProblems();
        if (pProblems && pProblems->IsOf(list.GetRecords().get())) {
            return true;
        }
    }
    return false;
}

std::string CurrentRecordTime(CSortListCtrl& list) {
    const int nRow = GetCurrentRow(list);
    char text[64] = "";
    if (nRow >= 0) {
        list.GetItemText(nRow, 1, text, sizeof text);
    }
    return text;
}

class ProblemsViewTest : public LogViewDialogTest {
protected:
    // Minutes from 10:00: record 1 and 5 out of order, record 3 a repeat of record 2's
    // minute, record 4 off its minute, record 5 off its minute in record 1's (dropped), and
    // 10:04 missing. Record 6 carries an alarm level; record 0 is the only clean one before.
    std::string ProblemLog() {
        const int32_t t = LogTimeOf(2024, 3, 15, 10, 0, 0);
        return WriteLog("problems_M.dat", {Minute(t + 120, 0, 0, 0, 0, 0), Minute(t, 0, 1, 1, 1, 1),
                                           Minute(t + 60, 0, 2, 2, 2, 2), Minute(t + 60, 0, 3, 3, 3, 3),
                                           Minute(t + 200, 0, 4, 4, 4, 4), Minute(t + 30, 0, 5, 5, 5, 5),
                                           Minute(t + 300, 0x0005, 6, 6, 6, 6)});
    }
};

// The line under the rows gives the kind, the records and check's counts once the check is
// back; F7 and Shift+F7 walk exactly the problem rows, round the ends.
TEST_F(ProblemsViewTest, TheLineCountsAndF7WalksTheProblemRows) {
    const std::string path = ProblemLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        CSortListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 7);
        ASSERT_TRUE(WaitForCheck(dialog));
        const std::string line = Footer(window);
        // The verdict right after the records, then the counts found; none of nothing.
        EXPECT_PRED2(Contains, line, "每分鐘記錄：7 筆記錄；需要修復；");
        for (const char* part : {"時間順序錯誤 2 筆", "時間重複 2 筆", "時間不在週期開頭 2 筆",
                                 "缺少週期 1 個"}) {
            EXPECT_PRED2(Contains, line, part);
        }
        EXPECT_FALSE(Contains(line, "尾端多餘"));
        EXPECT_FALSE(Contains(line, "不需要修復"));
        EXPECT_FALSE(Contains(line, "檢查中"));

        SelectOnlyRow(list, 0);
        std::vector<int> walked;
        for (int i = 0; i < 5; ++i) {
            Press(window, Qt::Key_F7);
            walked.push_back(GetCurrentRow(list));
        }
        EXPECT_EQ(walked, (std::vector<int>{1, 3, 4, 5, 1}));
        EXPECT_PRED2(Contains, Footer(window), "已找過列表的一端");
        EXPECT_PRED2(Contains, Footer(window), "時間重複 2 筆");  // the counts stay
        Press(window, Qt::Key_F7, Qt::ShiftModifier);
        EXPECT_EQ(GetCurrentRow(list), 5);
        Press(window, Qt::Key_F7, Qt::ShiftModifier);
        EXPECT_EQ(GetCurrentRow(list), 4);

        // Sorted by time, the walk follows the rows as they stand.
        ClickHeading(Control<uiqt::ListView>(window, IDC_LOG_LIST), 1);
        SelectOnlyRow(list, 0);
        std::vector<std::string> times;
        for (int i = 0; i < 4; ++i) {
            Press(window, Qt::Key_F7);
            times.push_back(CurrentRecordTime(list));
        }
        EXPECT_EQ(times, (std::vector<std::string>{"2024/03/15 10:00:30", "2024/03/15 10:01:00",
                                                   "2024/03/15 10:03:20", "2024/03/15 10:00:00"}));
        PressKey(window, Qt::Key_Escape);
    });
}

// Ctrl+Shift+P shows the problem records alone, with a line that counts them, and again all
// of them; marked only and problems only take each other's place.
TEST_F(ProblemsViewTest, ProblemsOnlyShowsThemAndCountsThem) {
    const std::string path = ProblemLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        CSortListCtrl& list = dialog.GetList();
        ASSERT_TRUE(WaitForCheck(dialog));
        Press(window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(list.GetItemCount(), 4);
        EXPECT_TRUE(list.IsProblemsOnly());
        EXPECT_EQ(list.RecordOfRow(0), 1u);
        EXPECT_EQ(list.RecordOfRow(3), 5u);
        EXPECT_PRED2(Contains, Footer(window), "只顯示有問題的記錄：4 筆，共 7 筆記錄");
        EXPECT_PRED2(Contains, Footer(window), "需要修復");

        Press(window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(list.IsMarkedOnly());
        EXPECT_FALSE(list.IsProblemsOnly());
        EXPECT_EQ(list.GetItemCount(), 2);  // the two off their minute
        Press(window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(list.GetItemCount(), 4);
        Press(window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(list.GetItemCount(), 7);
        EXPECT_FALSE(list.IsProblemsOnly());
        EXPECT_FALSE(Contains(Footer(window), "只顯示"));
        PressKey(window, Qt::Key_Escape);
    });
}

// A log in order: nothing to walk to, the line says no repair is needed; and a new listing
// while a check runs takes the new log's check only.
TEST_F(ProblemsViewTest, ACleanLogAndANewListingDuringTheCheck) {
    const int32_t t = LogTimeOf(2024, 3, 15, 0, 0, 0);
    const std::string clean = WriteLog("clean_H.dat", {Minute(t, 0, 1, 1, 1, 1),
                                                        Minute(t + 3600, 0x0200, 2, 2, 2, 2)});
    // A year of samples, in order but for one: its check takes a moment.
    Bytes log;
    for (int32_t i = 0; i < 3000000; ++i) {
        AppendSample(log, t + (i == 5 ? 0 : i));
    }
    const std::string big = WriteFile("big_X.dat", std::string(log.begin(), log.end()));
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, big);
        Browse(window, clean);
        CSortListCtrl& list = dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 2);
        ASSERT_TRUE(WaitForCheck(dialog));
        EXPECT_TRUE(list.GetProblems()->records.empty());
        EXPECT_PRED2(Contains, Footer(window), "每小時記錄：2 筆記錄");
        EXPECT_PRED2(Contains, Footer(window), "不需要修復");
        {
            MessageBoxes boxes;
            Press(window, Qt::Key_F7);
            ASSERT_EQ(boxes.Texts().size(), 1u);
            EXPECT_EQ(boxes.Texts()[0], "列表中沒有有問題的記錄。");
        }
        Press(window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(list.GetItemCount(), 0);
        Press(window, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(list.GetItemCount(), 2);

        // The big one again, and the window closed while its check may still run.
        Browse(window, big);
        EXPECT_EQ(list.GetItemCount(), 3000000);
        PressKey(window, Qt::Key_Escape);
    });
}

}  // namespace
