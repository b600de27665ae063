// Where the keys go after what the user did: the list keeps them after a listing, a repair,
// a message and cancelled work, so that Enter browses and the arrows move the current row;
// an Escape that closes a menu or a prompt closes only that.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <string>

#include "DialogTesting.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"

namespace {

using namespace dialog_testing;
using testing_modal::WhenOtherModal;

// A key pressed and let go on one widget, as the keyboard gives it to a popup or a box.
void KeyTo(QWidget* widget, int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
}

class KeysTest : public LogViewDialogTest {
protected:
    // The list has the keys, and Enter is not 取消's.
    static void ExpectKeysWithTheList(QWidget* window) {
        EXPECT_EQ(window->focusWidget(), Control<uiqt::ListView>(window, IDC_LOG_LIST));
        EXPECT_FALSE(Control<QPushButton>(window, IDCANCEL)->isDefault());
    }
    // Enter pressed where the keys are runs Browse: the file chooser shows (and is cancelled
    // here), and the window stays.
    static bool EnterBrowses(QWidget* window) {
        bool bChooser = false;
        WhenModal<QFileDialog>([&bChooser](QFileDialog* chooser) {
            bChooser = true;
            chooser->reject();
        });
        PressKey(window, Qt::Key_Return);
        return bChooser && window->isVisible();
    }
    // A click on a button, which takes the focus as the mouse gives it.
    static void ClickButton(QWidget* window, int nID) {
        auto* button = Control<QPushButton>(window, nID);
        button->setFocus(Qt::MouseFocusReason);
        button->click();
    }
};

TEST_F(KeysTest, AfterAnEmptyLogTheListHasTheKeysAndEnterBrowses) {
    const std::string path = UnorderedLog();
    const std::string empty = WriteFile("empty_M.dat", "");
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        MessageBoxes boxes;
        // 瀏覽 clicked, as the mouse does it: it waits while the log is read.
        ChooseFile(QString::fromStdString(empty));
        ClickButton(window, IDOK);
        ASSERT_EQ(dialog.GetList().GetItemCount(), 0);
        ExpectKeysWithTheList(window);
        EXPECT_TRUE(EnterBrowses(window));
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(KeysTest, AfterFixDataTheListHasTheKeysOnTheRecordThatWasCurrent) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        CSortListCtrl& list = dialog.GetList();
        Browse(window, path);
        ClickHeading(Control<uiqt::ListView>(window, IDC_LOG_LIST), 3);  // 1.00, 1.50, 3.00
        ASSERT_TRUE(SelectOnlyRow(list, 2));
        MessageBoxes boxes;
        ClickButton(window, IDC_FIX_DATA);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], "修復後 2 筆");
        // The repeat of 1000000020 was dropped; the time stayed, with the record kept for it.
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(GetCurrentRow(list), 0);
        EXPECT_EQ(ListRows(list)[0], kUnorderedRows[0]);
        ExpectKeysWithTheList(window);
        // The arrows move the current row at once, without a click first.
        PressKey(window, Qt::Key_Down);
        EXPECT_EQ(GetCurrentRow(list), 1);
        EXPECT_TRUE(EnterBrowses(window));
        PressKey(window, Qt::Key_Escape);
    });
}

// A record whose time the repair moved is not found again: the current row stays where it
// was among the rows.
TEST_F(KeysTest, AfterFixDataARecordMovedLeavesTheCurrentRowInItsPlace) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        CSortListCtrl& list = dialog.GetList();
        Browse(window, path);
        ASSERT_TRUE(SelectOnlyRow(list, 1));  // 1000000000, off its minute
        MessageBoxes boxes;
        ClickButton(window, IDC_FIX_DATA);
        ASSERT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(GetCurrentRow(list), 1);
        ExpectKeysWithTheList(window);
        PressKey(window, Qt::Key_Escape);
    });
}

// A message box, answered, gives the keys back to the list, even one shown after a button
// was clicked.
TEST_F(KeysTest, AfterAMessageTheListHasTheKeys) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        MessageBoxes boxes;
        ClickButton(window, IDC_FIX_DATA);  // no log chosen yet: a message says so
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        ExpectKeysWithTheList(window);
        EXPECT_TRUE(EnterBrowses(window));
        PressKey(window, Qt::Key_Escape);
    });
}

// Escape closes the menu it was pressed in, and the window stays; a second Escape, in the
// window, ends it.
TEST_F(KeysTest, EscapeClosesTheContextMenuAlone) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    bool bMenuShown = false;
    const INT_PTR result = RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        QTimer::singleShot(50, [&bMenuShown] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                bMenuShown = true;
                KeyTo(menu, Qt::Key_Escape);
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                view->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view->viewport(), &event);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        ExpectKeysWithTheList(window);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(bMenuShown);
    EXPECT_EQ(result, IDCANCEL);
}

// The same for the prompt of Go to: Escape cancels the prompt, not the window.
TEST_F(KeysTest, EscapeClosesThePromptAlone) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    bool bPromptShown = false;
    const INT_PTR result = RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        WhenOtherModal(window, [&bPromptShown](QDialog* prompt) {
            bPromptShown = prompt->findChild<QLineEdit*>() != nullptr;
            KeyTo(prompt->focusWidget() != nullptr ? prompt->focusWidget() : prompt,
                  Qt::Key_Escape);
        });
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_GOTO_TIME, 0), 0);
        QApplication::processEvents();
        EXPECT_TRUE(window->isVisible());
        ExpectKeysWithTheList(window);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(bPromptShown);
    EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
