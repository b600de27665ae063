// Finding records in the list as a daily user does: go to a time, find a text, the next
// marked record, and the marked records only; each by its key, whatever the shown order.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

#include <memory>

#include "DialogTesting.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "tests/datalog/LogFixture.h"

namespace {

using namespace dialog_testing;
using testing_modal::WhenOtherModal;

// Answers the next box that asks for a text: types it, picks the choice, presses OK.
void Answer(QWidget* window, const QString& text, int nChoice = -1) {
    WhenOtherModal(window, [text, nChoice](QDialog* box) {
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->setText(text);
        if (nChoice >= 0) {
            auto* choices = box->findChild<QComboBox*>();
            ASSERT_NE(choices, nullptr);
            choices->setCurrentIndex(nChoice);
        }
        box->accept();
    });
}

// The record shown in the current row, by its first text, and whether it alone is selected.
std::string CurrentTimeT(CSortListCtrl& list) {
    const int nRow = GetCurrentRow(list);
    if (nRow < 0 || list.GetSelectedCount() != 1 || list.GetNextItem(-1, LVNI_SELECTED) != nRow) {
        return "<none>";
    }
    char text[64];
    list.GetItemText(nRow, 0, text, sizeof text);
    return text;
}

// A key to the window, active again: the offscreen platform gives no activation back after
// a box, and shortcuts want an active window.
void Press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    window->activateWindow();
    QApplication::processEvents();
    PressKey(window, key, modifiers);
}

std::string Footer(QWidget* window) {
    auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
    auto* line = view->findChild<QLabel*>();
    return line != nullptr && line->isVisible() ? line->text().toStdString() : "";
}

// Whether the line under the rows says that the last search went round an end, and that
// only the marked records show.
bool SaysWrapped(QWidget* window) {
    return Footer(window).find("已找過列表的一端") != std::string::npos;
}
bool SaysMarkedOnly(QWidget* window) {
    return Footer(window).find("只顯示標記 X 的記錄") != std::string::npos;
}

class NavigationTest : public LogViewDialogTest {
protected:
    // Minutes on two days, written out of order, two of them off their minute (marked X).
    std::string DaysLog() {
        return WriteLog("days_M.dat", {Minute(LogTime(2024, 3, 15, 10, 7, 0), 0, 1, 1, 1, 1),
                                       Minute(LogTime(2024, 3, 15, 10, 4, 0), 0, 2, 2, 2, 2),
                                       Minute(LogTime(2024, 3, 16, 0, 0, 30), 0, 3, 3, 3, 3),
                                       Minute(LogTime(2024, 3, 15, 10, 5, 0), 0, 4, 4, 4, 4),
                                       Minute(LogTime(2024, 3, 15, 10, 5, 0), 0, 5, 5, 5, 5),
                                       Minute(LogTime(2024, 3, 15, 9, 0, 10), 0, 6, 6, 6, 6)});
    }
    static int32_t LogTime(int y, int mo, int d, int h, int mi, int s) {
        return LogTimeOf(y, mo, d, h, mi, s);
    }
    std::string TimeT(int y, int mo, int d, int h, int mi, int s) {
        return std::to_string(LogTime(y, mo, d, h, mi, s));
    }
};

struct GoToCase {
    const char* typed;
    int y, mo, d, h, mi, s;  // the record the row shows
    bool bNoneAfter;         // a message says so, and the row stays
};

// The earliest record at or after the time typed, compared as times; of equal times the
// first shown; a time alone on the current record's day; nothing at or after it: a message,
// and the row stays. In file order and sorted by value alike.
TEST_F(NavigationTest, GoToTimeFindsTheEarliestRecordAtOrAfterIt) {
    const GoToCase cases[] = {
        {"2024/03/15 10:05", 2024, 3, 15, 10, 5, 0, false},
        {"2024/3/15 10:05:01", 2024, 3, 15, 10, 7, 0, false},
        {"2024/03/15", 2024, 3, 15, 9, 0, 10, false},
        {"2024-03-15T09:00:11", 2024, 3, 15, 10, 4, 0, false},
        {"2023/12/31", 2024, 3, 15, 9, 0, 10, false},
        {"2024/03/16 00:00:30", 2024, 3, 16, 0, 0, 30, false},
        {"2024/03/16 00:01", 2024, 3, 16, 0, 0, 30, true},
        {"10:04:30", 2024, 3, 16, 0, 0, 30, true},  // on the 16th: after every record
        {"2024/3/15 9:00", 2024, 3, 15, 9, 0, 10, false},
        {"10:04:30", 2024, 3, 15, 10, 5, 0, false},  // on the 15th now
        {"２０２４／３／１５　１０：０４", 2024, 3, 15, 10, 4, 0, false},
        {"2099/1/1", 2024, 3, 15, 10, 4, 0, true},
    };
    const std::string path = DaysLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        for (bool bSorted : {false, true}) {
            if (bSorted) {
                ClickHeading(Control<uiqt::ListView>(window, IDC_LOG_LIST), 3);
                ClickHeading(Control<uiqt::ListView>(window, IDC_LOG_LIST), 3);
            }
            for (const GoToCase& c : cases) {
                SCOPED_TRACE(std::string(c.typed) + (bSorted ? " sorted" : ""));
                MessageBoxes boxes;
                Answer(window, QString::fromUtf8(c.typed));
                Press(window, Qt::Key_L, Qt::ControlModifier);
                EXPECT_EQ(CurrentTimeT(dialog.GetList()), TimeT(c.y, c.mo, c.d, c.h, c.mi, c.s));
                ASSERT_EQ(boxes.Boxes().size(), c.bNoneAfter ? 1u : 0u);
                if (c.bNoneAfter) {
                    EXPECT_PRED2(Contains, boxes.Texts()[0], c.typed);
                }
            }
        }
        // Of the two records at 10:05 the one shown first: descending by value, the second.
        Answer(window, QStringLiteral("2024/03/15 10:05"));
        Press(window, Qt::Key_L, Qt::ControlModifier);
        char text[64];
        dialog.GetList().GetItemText(GetCurrentRow(dialog.GetList()), 3, text, sizeof text);
        EXPECT_EQ(std::string(text), "      5.00");
        PressKey(window, Qt::Key_Escape);
    });
}

// Cancels the next box that asks for a text, after any message before it, keeping the text
// it proposed.
void CancelNextAsk(QWidget* window, std::shared_ptr<QString> pProposed) {
    WhenOtherModal(window, [window, pProposed](QDialog* box) {
        auto* edit = box->findChild<QLineEdit*>();
        if (qobject_cast<QMessageBox*>(box) != nullptr || edit == nullptr) {
            CancelNextAsk(window, pProposed);
            return;
        }
        *pProposed = edit->text();
        box->reject();
    });
}

// A text that is not read as a time moves nothing: a message says why and which forms are
// read, and the text is asked for again, as typed, to be mended.
TEST_F(NavigationTest, GoToTimeRefusesWhatItCannotReadAndAsksAgain) {
    struct Case {
        const char* typed;
        const char* said;  // a part of the message that only this refusal has
    } const cases[] = {
        {"15/03/2024 10:05", "哪一個是月"},      {"03/04/2024", "哪一個是月"},
        {"2024-03-15T10:05:00Z", "時區"},        {"2024/3/15 10:05 +08:00", "時區"},
        {"2024/3/15 10:05 GMT+8", "時區"},       {"2024/2/30 10:05", "2024-03-15T10:05"},
        {"2024/3/15 25:00", "2024-03-15T10:05"}, {"next tuesday", "2024-03-15T10:05"},
    };
    const std::string path = DaysLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        Answer(window, QStringLiteral("2024/03/15 10:04"));
        Press(window, Qt::Key_L, Qt::ControlModifier);
        const std::string t1004 = TimeT(2024, 3, 15, 10, 4, 0);
        ASSERT_EQ(CurrentTimeT(dialog.GetList()), t1004);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            MessageBoxes boxes;
            auto pProposed = std::make_shared<QString>();
            WhenOtherModal(window, [window, c, pProposed](QDialog* box) {
                auto* edit = box->findChild<QLineEdit*>();
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::fromUtf8(c.typed));
                box->accept();
                CancelNextAsk(window, pProposed);
            });
            Press(window, Qt::Key_L, Qt::ControlModifier);
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            EXPECT_PRED2(Contains, boxes.Texts()[0], c.typed);
            EXPECT_PRED2(Contains, boxes.Texts()[0], c.said);
            EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
            EXPECT_EQ(pProposed->toStdString(), c.typed);
            EXPECT_EQ(CurrentTimeT(dialog.GetList()), t1004);
        }
        PressKey(window, Qt::Key_Escape);
    });
}

// The minute log that comes with the program, as a user types a time into it: a month and
// a day without their zeros, which as text would sort after every record.
TEST_F(NavigationTest, GoToTimeOnTheSampleMinuteLog) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, QUARNEL_SAMPLES_DIR "/sample_M.dat");
        ASSERT_EQ(dialog.GetList().GetItemCount(), 13);
        MessageBoxes boxes;
        Answer(window, QStringLiteral("2024/3/15 10:05"));
        Press(window, Qt::Key_L, Qt::ControlModifier);
        EXPECT_TRUE(boxes.Boxes().empty());
        EXPECT_EQ(GetCurrentRow(dialog.GetList()), 7);  // written after 10:06
        EXPECT_EQ(CurrentTimeT(dialog.GetList()), TimeT(2024, 3, 15, 10, 5, 0));
        PressKey(window, Qt::Key_Escape);
    });
}

// Find in any column or in one, F3 on and Shift+F3 back in the shown order, round the ends
// with a line that says so; F8 and Shift+F8 the same for marked records; nothing found is
// said in a box.
TEST_F(NavigationTest, FindAndMarkedRecordsGoRoundTheShownOrder) {
    const std::string path = DaysLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        CSortListCtrl& list = dialog.GetList();
        const std::string t0900 = TimeT(2024, 3, 15, 9, 0, 10);
        const std::string t0000 = TimeT(2024, 3, 16, 0, 0, 30);
        const std::string t1005 = TimeT(2024, 3, 15, 10, 5, 0);

        // "x" matches the X of the marks, in the status column only.
        Answer(window, QStringLiteral("x"), 3);
        Press(window, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(CurrentTimeT(list), t0000);  // from the first row on: the third record
        EXPECT_FALSE(SaysWrapped(window));
        Press(window, Qt::Key_F3);
        EXPECT_EQ(CurrentTimeT(list), t0900);
        Press(window, Qt::Key_F3);
        EXPECT_EQ(CurrentTimeT(list), t0000);
        EXPECT_TRUE(SaysWrapped(window));  // round the end
        Press(window, Qt::Key_F3, Qt::ShiftModifier);  // back round the start
        EXPECT_EQ(CurrentTimeT(list), t0900);
        EXPECT_TRUE(SaysWrapped(window));
        Press(window, Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(CurrentTimeT(list), t0000);
        EXPECT_FALSE(SaysWrapped(window));

        // A value's text, in any column.
        Answer(window, QStringLiteral("4.00"), 0);
        Press(window, Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(CurrentTimeT(list), t1005);

        MessageBoxes boxes;
        Answer(window, QStringLiteral("no such text"), 0);
        Press(window, Qt::Key_F, Qt::ControlModifier);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "no such text");
        EXPECT_EQ(CurrentTimeT(list), t1005);  // where it was

        // F8 from the first row: the next marked records in the shown order.
        SelectOnlyRow(list, 0);
        Press(window, Qt::Key_F8);
        EXPECT_EQ(CurrentTimeT(list), t0000);
        Press(window, Qt::Key_F8);
        EXPECT_EQ(CurrentTimeT(list), t0900);
        Press(window, Qt::Key_F8, Qt::ShiftModifier);
        EXPECT_EQ(CurrentTimeT(list), t0000);
        PressKey(window, Qt::Key_Escape);
    });
}

// Ctrl+Shift+X shows the marked records alone, with a line that counts them; sorts, copies
// and F8 work on what is shown; again, all of them in the last sort's order; a Browse
// shows all.
TEST_F(NavigationTest, MarkedOnlyShowsTheMarkedRecordsAndCountsThem) {
    const std::string path = DaysLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        CSortListCtrl& list = dialog.GetList();
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        Press(window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_PRED2(Contains, Footer(window), "2 筆，共 6 筆記錄");
        EXPECT_EQ(Title(window), path);
        const Rows marked = ListRows(list);
        EXPECT_EQ(marked[0][0], TimeT(2024, 3, 16, 0, 0, 30));
        EXPECT_EQ(marked[1][0], TimeT(2024, 3, 15, 9, 0, 10));

        ClickHeading(view, 1);  // by date: the 9:00 one first
        EXPECT_EQ(ListRows(list)[0][0], TimeT(2024, 3, 15, 9, 0, 10));
        // A copy of all rows takes the shown ones: the headings and the two marked.
        Press(window, Qt::Key_A, Qt::ControlModifier);
        Press(window, Qt::Key_C, Qt::ControlModifier);
        const QStringList lines = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 4);  // and the empty one after the last line end
        EXPECT_TRUE(lines[1].startsWith(QString::fromStdString(TimeT(2024, 3, 15, 9, 0, 10))));
        EXPECT_TRUE(lines[2].startsWith(QString::fromStdString(TimeT(2024, 3, 16, 0, 0, 30))));
        Press(window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(list.GetItemCount(), 6);
        EXPECT_FALSE(SaysMarkedOnly(window));
        // All of them by date now, as the last click asked.
        const Rows all = ListRows(list);
        for (size_t i = 1; i < all.size(); ++i) {
            EXPECT_LE(all[i - 1][1], all[i][1]);
        }

        Press(window, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier);
        ASSERT_EQ(list.GetItemCount(), 2);
        Browse(window, path);
        EXPECT_EQ(list.GetItemCount(), 6);
        EXPECT_FALSE(list.IsMarkedOnly());
        EXPECT_FALSE(SaysMarkedOnly(window));
        PressKey(window, Qt::Key_Escape);
    });
}

}  // namespace
