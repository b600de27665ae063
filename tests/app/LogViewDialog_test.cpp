// The main dialog driven as the user drives it: keys, buttons, the close box,
// the system menu, the real file dialog and the list's header.

#include "app/LogViewDialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <cerrno>
#include <optional>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/LogViewApp.h"
#include "chart/ChartExport.h"
#include "chart/ChartLauncher.h"
#include "datalog/LogColumns.h"
#include "datalog/LogFormat.h"
#include "platform/ui/Icon.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/IconQt.h"
#include "platform/ui/qt/ListView.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "tests/app/DialogTesting.h"
#include "tests/common/TempFiles.h"
#include "tools/ModalDriver.h"

namespace {

using namespace dialog_testing;

// Expected rectangles come from kMainDialogItems through MapDialogRect rather than from fixed
// pixel numbers, so the test holds for whatever font the dialog units are scaled by. One table
// serves as the reference for geometry, button texts and tab order alike.
TEST_F(LogViewDialogTest, WindowIsLaidOutAsItsTemplate) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto* dw = qobject_cast<uiqt::DialogWindow*>(window);
        ASSERT_NE(dw, nullptr);
        EXPECT_EQ(Title(window), "Quarnel");
        // 491 by 270 are dialog units. MapDialogRect turns them into pixels with the same scale
        // the window itself uses.
        EXPECT_EQ(window->size(), dw->MapDialogRect(0, 0, 491, 270).size());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        // It grows and maximises, but never below its first size.
        EXPECT_TRUE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(window->minimumSize(), window->size());
        EXPECT_GT(window->maximumSize().width(), window->size().width());
        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        // Centred means equal margins on opposite sides. Two pixels of slack absorb the halving of
        // an odd remainder.
        EXPECT_NEAR(frame.left() - screen.left(), screen.right() - frame.right(), 2);
        EXPECT_NEAR(frame.top() - screen.top(), screen.bottom() - frame.bottom(), 2);

        // Collected in template order, because the order of the items in the table is also the
        // order Tab is expected to follow.
        std::vector<QWidget*> tabOrder;
        for (const DialogItemTemplate& item : kMainDialogItems) {
            auto* control = Control<QWidget>(window, item.id);
            ASSERT_NE(control, nullptr) << item.id;
            EXPECT_EQ(control->geometry(), dw->MapDialogRect(item.x, item.y, item.cx, item.cy))
                << item.id;
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                EXPECT_EQ(button->text().toStdString(), item.text.text);
                // Exactly the IDOK button may be the default one: Enter pressed elsewhere in the
                // dialog goes to it.
                EXPECT_EQ(button->isDefault(), item.id == IDOK);
            } else {
                EXPECT_NE(qobject_cast<uiqt::ListView*>(control), nullptr);
            }
            tabOrder.push_back(control);
        }
        EXPECT_EQ(window->focusWidget(), Control<QPushButton>(window, IDOK));
        // Focus starts on IDOK and the first Tab must land on tabOrder[1], so IDOK has to be the
        // template's first item. The modulo closes the circle: after as many Tabs as there are
        // controls, the index is 0 and focus is back where it began.
        for (size_t i = 1; i <= tabOrder.size(); ++i) {
            PressKey(window, Qt::Key_Tab);
            EXPECT_EQ(window->focusWidget(), tabOrder[i % tabOrder.size()]) << i;
        }

        CSortListCtrl& list = dialog.GetList();
        EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT);
        EXPECT_EQ(list.GetColumnCount(), 7);
        EXPECT_EQ(list.GetItemCount(), 0);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        QStringList headings;
        // Headings are read from the view's model, which is what the user sees, and not from the
        // spec the list was built from.
        for (int i = 0; i < view->model()->columnCount(); ++i) {
            headings << view->model()->headerData(i, Qt::Horizontal).toString();
        }
        EXPECT_EQ(headings, QStringList({"TimeT", "Date time", "AL Q P E", "Last Value",
                                         "Max Value", "Min Value", "Avg Value"}));
        EXPECT_FALSE(window->windowIcon().isNull());
        EXPECT_EQ(dialog.GetIcon(TRUE), dialog.GetMainIcon());
        EXPECT_EQ(dialog.GetIcon(FALSE), dialog.GetMainIcon());
        // The message returns the icon handle cast to LRESULT, hence the cast on the expected
        // side.
        EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON),
                  reinterpret_cast<LRESULT>(dialog.GetMainIcon()));
        PressKey(window, Qt::Key_Escape);
    });
}

// The list's column spec names the listing's headings, in their order: copy, export and the
// companion head their rows with the headings the list shows.
TEST(LogViewDialogColumns, SpecNamesTheListingsHeadings) {
    // The spec holds columns parted by ';', and within a column the heading ends at the first ','.
    // For "A,1;B" the loop takes "A,1" and keeps "A", then takes "B", which has no comma and is
    // kept whole.
    const std::string spec = CLogViewDialog::kColumnSpec;
    std::vector<std::string> headings;
    for (size_t at = 0; at < spec.size();) {
        // For the last column find gives npos, so the end is clamped to the spec's size. Then at
        // becomes size + 1 and the loop stops. Without the clamp, end + 1 would wrap round to 0
        // and the loop would start over.
        const size_t end = std::min(spec.find(';', at), spec.size());
        const std::string column = spec.substr(at, end - at);
        headings.push_back(column.substr(0, column.find(',')));
        at = end + 1;
    }
    EXPECT_EQ(headings, std::vector<std::string>(std::begin(kLogColumnHeadings),
                                                 std::end(kLogColumnHeadings)));
}

TEST_F(LogViewDialogTest, ChineseTextsHaveGlyphsInTheDialogFont) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        // QRawFont stands for one physical font, without the fallback fonts Qt draws from when a
        // glyph is lacking. A character supplied by a fallback therefore counts as missing here.
        const QRawFont font = QRawFont::fromFont(window->font());
        ASSERT_TRUE(font.isValid());
        for (const char* text : {"瀏覽", "取消", "關於 Quarnel(&A)...", "確定", "版權所有"}) {
            // One QChar is one UTF-16 unit. The texts above have no character outside the basic
            // plane, so checking unit by unit checks whole characters; a rarer character that
            // needs a surrogate pair would not work in this loop.
            for (const QChar c : QString::fromUtf8(text)) {
                EXPECT_TRUE(font.supportsCharacter(c)) << text;
            }
        }
        PressKey(window, Qt::Key_Escape);
    });
}

// Declared ahead of its definition because the table of end cases below calls it.
QStringList PopUpSystemMenu(QDialog* window, int accessKey, bool byKeyboard);

// Each way out ends the dialog with IDCANCEL at once.
struct EndCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    // Runs inside the dialog's modal loop and must itself bring the dialog to its end, since the
    // test does nothing further to close it.
    std::function<void(QDialog*)> act;
};

// GoogleTest finds this overload by the argument's type and prints the case's name in reports
// instead of the raw bytes of the struct.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndingTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, EndsWithCancel) {
    CLogViewDialog dialog;
    EXPECT_EQ(RunModal(dialog, GetParam().act), IDCANCEL);
    // Once the modal run is over the window is destroyed, and the dialog object, still alive here,
    // must no longer hold its handle.
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// Escape, a click, Enter, the close box and the system menu reach the dialog by different routes,
// yet have to give the same result.
const EndCase kEndCases[] = {
    {"Escape", [](QDialog* w) { PressKey(w, Qt::Key_Escape); }},
    {"CancelButton", [](QDialog* w) { Control<QPushButton>(w, IDCANCEL)->click(); }},
    {"EnterOnCancelButton",
     [](QDialog* w) {
         // The focused button takes Enter for itself. Without this line the key would go to the
         // default button, which opens the file chooser.
         Control<QPushButton>(w, IDCANCEL)->setFocus();
         PressKey(w, Qt::Key_Return);
     }},
    {"CloseBox", [](QDialog* w) { w->close(); }},
    {"SystemMenuCloseByAltSpace", [](QDialog* w) { PopUpSystemMenu(w, Qt::Key_C, true); }},
};

INSTANTIATE_TEST_SUITE_P(WaysOut, EndingTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogViewDialogTest, ApplicationEndsWhenTheDialogEnds) {
    // Armed before InitInstance, which runs the dialog modally and does not return until the
    // Escape sent from here has ended it.
    WhenModal<QDialog>([](QDialog* window) { PressKey(window, Qt::Key_Escape); });
    // FALSE tells the framework to leave the application instead of starting its main message
    // loop: with the dialog gone there is nothing left to run.
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    // The application must not keep a pointer to a dialog that has ended.
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(LogViewDialogTest, CommandsNoDialogHandlesGoToTheApplicationsMap) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        // The result of WM_COMMAND tells whether a handler was found: 1 for ID_HELP, which the
        // application's map takes, and 0 for 0x1234, which nobody does. Neither may end the
        // dialog.
        EXPECT_EQ(dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, BN_CLICKED), 0), 1);
        EXPECT_EQ(dialog.SendMessage(WM_COMMAND, MAKEWPARAM(0x1234, BN_CLICKED), 0), 0);
        EXPECT_TRUE(window->isVisible());
        PressKey(window, Qt::Key_Escape);
    });
}

// Shows the system-menu popup by a right click on the dialog's background (or
// by Alt+Space), gives its item texts, and presses `accessKey` in it (none: the
// popup is closed).
QStringList PopUpSystemMenu(QDialog* window, int accessKey, bool byKeyboard) {
    QStringList items;
    // Set up before the popup is shown, because showing it does not return until the popup closes.
    // The timer fires inside the popup's own event loop, and this is how items is already filled
    // when the function reaches its return.
    QTimer::singleShot(50, [&items, accessKey] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With no popup on screen the list stays empty, and a caller that compares the items sees
        // the failure.
        if (menu == nullptr) {
            return;
        }
        // The texts are read before the key is sent, since the key may run an item and close the
        // menu.
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        if (accessKey != 0) {
            PressKey(menu, accessKey);
        }
        // A key that matches an item has closed the menu already. With no key, or one that matches
        // nothing, it has to be closed here or the call that opened it would go on waiting.
        if (menu->isVisible()) {
            menu->close();
        }
    });
    if (byKeyboard) {
        PressKey(window, Qt::Key_Space, Qt::AltModifier);
    } else {
        // Five pixels from the right edge at half height, a spot meant to be clear of the
        // controls: a right click that lands on a control shows no system menu.
        const QPoint background(window->width() - 5, window->height() / 2);
        QContextMenuEvent event(QContextMenuEvent::Mouse, background,
                                window->mapToGlobal(background));
        QApplication::sendEvent(window, &event);
    }
    return items;
}

TEST_F(LogViewDialogTest, SystemMenuEndsWithTheAboutItemWhichRunsTheAboutBox) {
    CLogViewDialog dialog;
    const INT_PTR result = RunModal(dialog, [&](QDialog* window) {
        QStringList about;
        // The handler for the About box is in place before the menu is opened, because the box
        // runs modally from within the menu command. PopUpSystemMenu comes back after this handler
        // has pressed OK.
        testing_modal::WhenOtherModal(window, [&about](QDialog* box) {
            about << box->windowTitle();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                // A label with a picture is written as a marker, so icon and texts can be compared
                // as one list that also fixes their order.
                about << (label->pixmap().isNull() ? label->text() : QStringLiteral("[icon]"));
            }
            Control<QPushButton>(box, IDOK)->click();
        });
        const QStringList items = PopUpSystemMenu(window, Qt::Key_A, false);
        EXPECT_EQ(items, QStringList({"關閉(&C)", "-", "關於 Quarnel(&A)..."}));
        // The template's line stays; the next one gives the version --version prints.
        const QString version =
            QString::fromUtf8("版本 ") + QString::fromUtf8(CommandLineVersion()).section(' ', 1);
        EXPECT_EQ(about, QStringList({"關於 Quarnel", "[icon]", "Quarnel Version 1.0", version,
                                      QString::fromUtf8(kAboutCopyright)}));
        EXPECT_EQ(version, QString::fromUtf8(kAboutVersion));
        EXPECT_TRUE(window->isVisible());
        // The About box is gone and the main dialog is the active modal window again.
        EXPECT_EQ(QApplication::activeModalWidget(), window);

        // Any command from 0x0010 to 0x001F is the About item's.
        int opened = 0;
        testing_modal::WhenOtherModal(window, [&opened](QDialog* box) {
            ++opened;
            PressKey(box, Qt::Key_Escape);
        });
        // Windows keeps the low four bits of a WM_SYSCOMMAND code for its own use, so 0x001F and
        // 0x0010 mean the same item: 0x001F & 0xFFF0 is 0x0010.
        dialog.SendMessage(WM_SYSCOMMAND, 0x001F, 0);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Title(window), "Quarnel");
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// The chart the window opens says why an export failed in the window's words.
TEST_F(LogViewDialogTest, TheChartGivesReasonsInTheWindowsWords) {
    const std::string path = UnorderedLog();
    // The reason text is shared by the whole process. Clearing it first makes sure the words
    // checked below were put in place by this window and not left by an earlier test; the second
    // clearing, at the end, does the same for the tests that follow.
    setChartReasonText(nullptr);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        dialog.SendMessage(WM_COMMAND, ID_VIEW_CHART, 0);
        EXPECT_EQ(chartExportFailureText("x.csv", ENOENT), "無法匯出記錄到 x.csv：檔案不存在。");
        CloseLogChart(&dialog);
        PressKey(window, Qt::Key_Escape);
    });
    setChartReasonText(nullptr);
}

TEST_F(LogViewDialogTest, RightClickOnAControlShowsNoSystemMenu) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        bool popped = false;
        // Both witness and way out: if a popup did appear, it would hold sendEvent in its own loop
        // until this timer recorded and closed it. So popped is already true at the check below if
        // a menu was shown.
        QTimer::singleShot(50, [&popped] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popped = true;
                popup->close();
            }
        });
        QWidget* button = Control<QWidget>(window, IDOK);
        // The event carries the point twice, in the button's own coordinates and in the screen's,
        // as a real right click does.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2),
                                button->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(button, &event);
        QApplication::processEvents();
        EXPECT_FALSE(popped);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(LogViewDialogTest, EnterBrowsesAndListsTheLogWithItsPathAsTitle) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    const INT_PTR result = RunModal(dialog, [&](QDialog* window) {
        // Enter on the list, which does not take the key, reaches the default button.
        Control<QWidget>(window, IDC_LOG_LIST)->setFocus();
        Browse(window, path);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(Title(window), path);
        EXPECT_EQ(std::string(dialog.GetPath()), path);

        // A click on any cell selects the whole row.
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        // Lets the view finish laying out the rows just added; visualRect has a valid rectangle to
        // give after that.
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(1, 4));
        ASSERT_TRUE(cell.isValid());
        // A click is a press and a release. The last but one argument is the set of buttons held
        // after the event, which is why it is empty for the release.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, cell.center(), view->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            // An item view receives its mouse events through the viewport, and visualRect is in
            // viewport coordinates too.
            QApplication::sendEvent(view->viewport(), &event);
        }
        EXPECT_TRUE(view->selectionModel()->isRowSelected(1, QModelIndex()));
        // One index for each of the seven columns of one row: the whole row is selected, and no
        // other with it.
        EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 7);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// What a Browse that ends early leaves, starting from a listed log.
struct BrowseEndCase {
    const char* name;
    // The name also steers what is written: a name with "empty" gives a file of no bytes, one with
    // "tail" gets five stray bytes after its record, and nullptr means there is no second file.
    const char* file;  // written with one record, or empty
    bool locked;       // held open for writing by someone else
    bool cancel;       // the chooser is cancelled instead
    int rows;          // rows listed afterwards (the first log has 3)
    // Title and path are judged apart because a refused file changes the path but leaves the
    // title. False means the first log's path for the title, but an empty string for the path.
    bool titleIsNew, pathIsNew;
    const char* message;  // a part of the message box's text; nullptr: no box at all
};

void PrintTo(const BrowseEndCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture is already a GoogleTest test class, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class BrowseEndTest : public LogViewDialogTest,
                      public ::testing::WithParamInterface<BrowseEndCase> {};

TEST_P(BrowseEndTest, LeavesListTitleAndPathAsExpected) {
    const BrowseEndCase& c = GetParam();
    const std::string first = UnorderedLog();
    std::string second;
    if (c.file != nullptr) {
        const std::string name = c.file;
        if (name.find("empty") != std::string::npos) {
            second = WriteFile(c.file, "");
        } else {
            second = WriteLog(c.file, {Minute(60, 0, 1, 1, 1, 1)});
            if (name.find("tail") != std::string::npos) {
                QFile log(QString::fromStdString(second));
                ASSERT_TRUE(log.open(QIODevice::Append));
                // Five bytes do not make a whole record. The count comes back in the message
                // expected for this case.
                log.write("12345", 5);
            }
        }
    }
    // Optional, so that a lock exists just for the cases that ask for one. It is taken before the
    // dialog opens and kept until after it has ended.
    std::optional<WriterLock> writer;  // a logger holding the file
    if (c.locked) {
        writer.emplace(second);
        ASSERT_TRUE(writer->Locked());
    }

    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, first);
        ASSERT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        // Created after the first Browse, so the boxes counted belong to the second one.
        MessageBoxes boxes;
        if (c.cancel) {
            // The answer to the chooser is prepared first, since Enter opens it modally through
            // the default button.
            testing_modal::CancelFileDialog();
            PressKey(window, Qt::Key_Return);
        } else {
            Browse(window, second);
        }
        EXPECT_EQ(dialog.GetList().GetItemCount(), c.rows);
        EXPECT_EQ(Title(window), c.titleIsNew ? second : first);
        // A cancelled chooser leaves the path empty, not at the first log, even though that log's
        // rows and title are still shown.
        EXPECT_EQ(std::string(dialog.GetPath()), c.pathIsNew ? second : "");
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes.Boxes().empty());
        } else {
            // Stops here if the number of boxes is wrong, as the next line reads the first one.
            ASSERT_EQ(boxes.Boxes().size(), 1u);
            const MessageBoxes::Box& box = boxes.Boxes()[0];
            EXPECT_PRED2(Contains, box.text, c.message);
            EXPECT_PRED2(Contains, box.text, second.c_str());
            EXPECT_EQ(box.title, "Quarnel");
            EXPECT_EQ(box.owner, window);
        }
        PressKey(window, Qt::Key_Escape);
    });
    writer.reset();
}

// How far each Browse got shows in the rows. A wrong kind letter is refused with the old 3 rows
// still listed; a file held for writing leaves the list empty under the old title; stray bytes
// bring a message, yet the one whole record is listed and the title changes.
const BrowseEndCase kBrowseEndCases[] = {
    {"ChooserCancelled", nullptr, false, true, 3, false, false, nullptr},
    {"LowercaseKindLetter", "station_m.dat", false, false, 3, false, true, "種類字母"},
    {"FileHeldForWriting", "held_M.dat", true, false, 0, false, true, "另一個程式正開著它寫入"},
    {"EmptyFile", "empty_M.dat", false, false, 0, true, true, nullptr},
    {"TrailingBytes", "tail_M.dat", false, false, 1, true, true, "5 個位元組不足一筆記錄"},
    {"OneRecord", "one_M.dat", false, false, 1, true, true, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Ends, BrowseEndTest, ::testing::ValuesIn(kBrowseEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogViewDialogTest, FixDataRepairsTheChosenFileSaysSoAndListsItAgain) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        // Sorts by "Last Value" before the repair, so that the new listing can be seen to keep the
        // sort.
        ClickHeading(Control<uiqt::ListView>(window, IDC_LOG_LIST), 3);
        MessageBoxes boxes;
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        // As a Browse of the repaired log lists it: in the sort chosen, by "Last Value".
        const Rows rows = ListRows(dialog.GetList());
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0], kUnorderedRows[0]);
        // 1000000000 is 40 seconds past a full minute, so the repair moves that record to
        // 1000000000 - 40 = 999999960. It is the earlier of the two, but comes second here because
        // the list is sorted by value and not by time.
        EXPECT_EQ(rows[1][0], "999999960");
        EXPECT_EQ(rows[1][2], "03 1 1  ");
        EXPECT_EQ(dialog.GetList().GetSortColumn(), 3);
        EXPECT_EQ(dialog.GetList().GetSortHeader().GetSortColumn(), 3);
        EXPECT_EQ(Title(window), path);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        const MessageBoxes::Box& box = boxes.Boxes()[0];
        // Before, after, dropped, moved; and where the former file is.
        EXPECT_PRED2(Contains, box.text, "修復前 3 筆記錄，修復後 2 筆");
        EXPECT_PRED2(Contains, box.text, "刪除時間重複的記錄 1 筆");
        EXPECT_PRED2(Contains, box.text, "時間移到週期開頭的記錄 1 筆");
        EXPECT_PRED2(Contains, box.text, (path + ".bak").c_str());
        EXPECT_EQ(box.icon, QMessageBox::Information);
        EXPECT_EQ(box.owner, window);

        // A second press finds the log in order and leaves the backup of the original.
        boxes.Clear();
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "不需要修復");
        PressKey(window, Qt::Key_Escape);
    });
    QFile backup(QString::fromStdString(path + ".bak"));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // Had the second press made a backup again, this file would hold the repaired log's 2 records
    // instead of 3.
    EXPECT_EQ(backup.size(), 3 * kSummaryRecordSize);  // the original, not the repaired log
    QFile repaired(QString::fromStdString(path));
    ASSERT_TRUE(repaired.open(QIODevice::ReadOnly));
    const QByteArray bytes = repaired.readAll();
    ASSERT_EQ(bytes.size(), 2 * kSummaryRecordSize);
    // The bytes are read straight from the file and not through the dialog, so this checks what
    // was stored: the records in order of time, one minute apart.
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    EXPECT_EQ(ReadLogTime(data), 1000000000 - 40);  // moved to the start of its minute
    EXPECT_EQ(ReadLogTime(data + kSummaryRecordSize), 1000000020);
}

TEST_F(LogViewDialogTest, FixDataBeforeAnyBrowseSaysNoLogIsChosen) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        MessageBoxes boxes;
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        // Comparing the whole list also proves that just one box came up.
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>{"尚未選擇記錄檔：請先按「瀏覽」選擇要修復的記錄檔。"});
        EXPECT_EQ(Title(window), "Quarnel");
        EXPECT_TRUE(window->isVisible());
        PressKey(window, Qt::Key_Escape);
    });
}

// Another log, by Browse or a drop, comes in the sort the user chose, the mark on its
// column; the next click on it goes the other way.
TEST_F(LogViewDialogTest, NewLogIsListedInTheSortChosenAndTheNextClickReverses) {
    const std::string path = UnorderedLog();
    // Neither the times nor the values are in order, so the listing below can come from sorting
    // alone: by value, descending, it is 9, 5, 2.
    const std::string other =
        WriteLog("other_M.dat", {Minute(1000000120, 0, 2.0f, 2.0f, 2.0f, 2.0f),
                                 Minute(1000000060, 0, 9.0f, 9.0f, 9.0f, 9.0f),
                                 Minute(1000000180, 0, 5.0f, 5.0f, 5.0f, 5.0f)});
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        CSortListCtrl& list = dialog.GetList();
        Browse(window, path);
        // The first click on a heading sorts ascending, the second turns it round to descending.
        ClickHeading(view, 3);
        ClickHeading(view, 3);
        ASSERT_EQ(list.GetSortColumn(), 3);
        ASSERT_FALSE(list.IsAscending());

        MessageBoxes boxes;
        // Takes the path directly, without the chooser that Browse goes through.
        dialog.OpenLog(other.c_str());
        EXPECT_TRUE(boxes.Boxes().empty());
        // Reads the list afresh at each call, so the same helper serves before and after a click.
        const auto lastValues = [&] {
            std::vector<std::string> values;
            for (const std::vector<std::string>& row : ListRows(list)) {
                values.push_back(row[3]);
            }
            return values;
        };
        EXPECT_EQ(lastValues(),
                  (std::vector<std::string>{"      9.00", "      5.00", "      2.00"}));
        // The list and its header each keep a sort column and direction. Both are checked, as the
        // mark the user sees could otherwise disagree with the order of the rows.
        EXPECT_EQ(list.GetSortHeader().GetSortColumn(), 3);
        EXPECT_FALSE(list.GetSortHeader().IsAscending());
        EXPECT_EQ(GetCurrentRow(list), 0);  // a new log is read from its first row

        ClickHeading(view, 3);
        EXPECT_EQ(lastValues(),
                  (std::vector<std::string>{"      2.00", "      5.00", "      9.00"}));
        EXPECT_EQ(list.GetSortHeader().GetSortColumn(), 3);
        EXPECT_TRUE(list.GetSortHeader().IsAscending());

        // Browse as well, to the first log again, after a click back to descending.
        ClickHeading(view, 3);
        Browse(window, path);
        // The first log's rows rise by "Last Value" in the order they are stored, so descending is
        // simply that order reversed.
        EXPECT_EQ(ListRows(list), (Rows{kUnorderedRows[2], kUnorderedRows[1], kUnorderedRows[0]}));
        EXPECT_EQ(list.GetSortHeader().GetSortColumn(), 3);
        EXPECT_FALSE(list.GetSortHeader().IsAscending());
        PressKey(window, Qt::Key_Escape);
    });
}

// A minimised window paints its icon centred, rounding as integer division
// does (toward zero), also in a client area narrower than the icon.
struct IconCase {
    // A width of 0 is what the test looks at to keep the template's size and work out the position
    // itself.
    int width, height;  // 0: the template's size
    int x, y;           // expected top-left (unused for the template's size)
};

void PrintTo(const IconCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class MinimisedTest : public ::testing::TestWithParam<IconCase> {};

TEST_P(MinimisedTest, PaintsTheIconCentred) {
    const IconCase& c = GetParam();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        if (c.width != 0) {
            // The dialog has a minimum size, its first one. setFixedSize replaces that limit,
            // which a plain resize to 20 by 36 could not get past.
            window->setFixedSize(c.width, c.height);
        }
        window->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(dialog.IsIconic());
        // Only the dialog's own painting is looked at: its controls lie over it.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->hide();
        }
        const QImage shot = window->grab().toImage();
        // The extra 1 is part of the rounding rule: for a width of 36, (36 - 32 + 1) / 2 is 5 / 2,
        // which gives 2.
        const int x = c.width != 0 ? c.x : (window->width() - 32 + 1) / 2;
        const int y = c.width != 0 ? c.y : (window->height() - 32 + 1) / 2;
        const QImage icon = uiqt::IconImage(dialog.GetMainIcon(), 32);
        int inside = 0, same = 0;
        for (int row = 0; row < 32; ++row) {
            for (int col = 0; col < 32; ++col) {
                const QPoint at(x + col, y + row);
                // Clear pixels of the icon show the background, and those beyond the window's edge
                // are not in the picture, so neither are compared. In a window 20 wide with x at
                // -5, icon columns 5 to 24 remain.
                if (qAlpha(icon.pixel(col, row)) != 0 && shot.rect().contains(at)) {
                    ++inside;
                    // A grabbed pixel is opaque, so the icon's alpha is raised to full before
                    // comparing. This suits an icon whose pixels are either clear or solid; a
                    // half-transparent one would be blended with the background and would not
                    // match.
                    same += shot.pixel(at) == (icon.pixel(col, row) | 0xFF000000);
                }
            }
        }
        // Guards the next check, which would also hold if nothing had been compared at all.
        EXPECT_GT(inside, 200);
        EXPECT_EQ(same, inside);
        window->setWindowState(Qt::WindowNoState);
        PressKey(window, Qt::Key_Escape);
    });
}

// The template's own size, a window slightly larger than the icon, and one narrower than it, where
// the icon starts left of the edge.
const IconCase kIconCases[] = {
    {0, 0, 0, 0}, {36, 36, 2, 2}, {20, 36, -5, 2},  // (20 - 32 + 1) / 2 is -5, not -6
};

INSTANTIATE_TEST_SUITE_P(ClientSizes, MinimisedTest, ::testing::ValuesIn(kIconCases));

}  // namespace
