// The main dialog driven as the user drives it: keys, buttons, the close box,
// the system menu, the real file dialog and the list's header.

#include "app/LogViewDialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <vector>

#include "app/LogViewApp.h"
#include "datalog/LogFormat.h"
#include "platform/ui/Icon.h"
#include "platform/ui/qt/DialogWindow.h"
#include "platform/ui/qt/IconQt.h"
#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "tools/ModalDriver.h"

namespace {

using testing_modal::ChooseFile;
using testing_modal::ClickHeading;
using testing_modal::PressKey;
using testing_modal::WhenModal;
using Rows = std::vector<std::vector<std::string>>;

// Runs `dialog` modally and `steps` inside its modal loop; a dialog the steps
// leave open is ended with -2 so the test fails instead of hanging.
INT_PTR RunModal(CDialog& dialog, const std::function<void(QDialog*)>& steps) {
    WhenModal<QDialog>([&dialog, steps](QDialog* window) {
        // Keys reach a window the user works in: the active one.
        window->activateWindow();
        QApplication::processEvents();
        steps(window);
        if (window->isVisible() && dialog.GetSafeHwnd() != nullptr &&
            QApplication::activeModalWidget() == window) {
            dialog.EndDialog(-2);
        }
    });
    return dialog.DoModal();
}

template <class W>
W* Control(QWidget* window, int id) {
    return qobject_cast<W*>(
        reinterpret_cast<QWidget*>(::GetDlgItem(reinterpret_cast<HWND>(window), id)));
}

Rows ListRows(CListCtrl& list) {
    Rows rows;
    for (int row = 0; row < list.GetItemCount(); ++row) {
        rows.emplace_back();
        for (int col = 0; col < 7; ++col) {
            char text[64];
            list.GetItemText(row, col, text, sizeof text);
            rows.back().emplace_back(text);
        }
    }
    return rows;
}

std::string Title(QWidget* window) {
    return window->windowTitle().toStdString();
}

SummaryRecord Minute(int32_t time, uint16_t status, float last, float max, float min, float avg) {
    return SummaryRecord{time, status, last, max, min, avg};
}

class LogViewDialogTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string WriteLog(const char* name, const std::vector<SummaryRecord>& records) {
        std::string bytes(records.size() * kSummaryRecordSize, '\0');
        for (size_t i = 0; i < records.size(); ++i) {
            EncodeSummaryRecord(records[i],
                                reinterpret_cast<uint8_t*>(bytes.data()) + i * kSummaryRecordSize);
        }
        return WriteFile(name, bytes);
    }
    std::string WriteFile(const char* name, const std::string& bytes) {
        const QString path = m_dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return path.toStdString();
    }
    // A minute log out of order, with a time off its minute and a repeat.
    std::string UnorderedLog() {
        return WriteLog("station_M.dat",
                        {Minute(1000000020, 0x0000, 1.0f, 1.5f, 0.5f, 1.0f),
                         Minute(1000000000, 0x0603, 1.5f, 2.25f, -0.5f, 12345.678f),
                         Minute(1000000020, 0x0001, 3.0f, 3.0f, 3.0f, 3.0f)});
    }
    void Browse(QWidget* window, const std::string& path) {
        ChooseFile(QString::fromStdString(path));
        PressKey(window, Qt::Key_Return);
    }

    QTemporaryDir m_dir;
};

const Rows kUnorderedRows = {
    {"1000000020", "2001/09/08 17:47:00", "00 0 0  ", "      1.00", "      1.50", "      0.50",
     "      1.00"},
    {"1000000000", "2001/09/08 17:46:40", "03 1 1 X", "      1.50", "      2.25", "     -0.50",
     "  12345.68"},
    {"1000000020", "2001/09/08 17:47:00", "01 0 0  ", "      3.00", "      3.00", "      3.00",
     "      3.00"},
};

TEST_F(LogViewDialogTest, WindowIsLaidOutAsItsTemplate) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto* dw = qobject_cast<uiqt::DialogWindow*>(window);
        ASSERT_NE(dw, nullptr);
        EXPECT_EQ(Title(window), "Quarnel");
        EXPECT_EQ(window->size(), dw->MapDialogRect(0, 0, 491, 270).size());
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_EQ(window->minimumSize(), window->maximumSize());
        const QRect screen = window->screen()->availableGeometry();
        const QRect frame = window->frameGeometry();
        EXPECT_NEAR(frame.left() - screen.left(), screen.right() - frame.right(), 2);
        EXPECT_NEAR(frame.top() - screen.top(), screen.bottom() - frame.bottom(), 2);

        std::vector<QWidget*> tabOrder;
        for (const DialogItemTemplate& item : kMainDialogItems) {
            auto* control = Control<QWidget>(window, item.id);
            ASSERT_NE(control, nullptr) << item.id;
            EXPECT_EQ(control->geometry(), dw->MapDialogRect(item.x, item.y, item.cx, item.cy))
                << item.id;
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                EXPECT_EQ(button->text().toStdString(), item.text.text);
                EXPECT_EQ(button->isDefault(), item.id == IDOK);
            } else {
                EXPECT_NE(qobject_cast<QTableView*>(control), nullptr);
            }
            tabOrder.push_back(control);
        }
        EXPECT_EQ(window->focusWidget(), Control<QPushButton>(window, IDOK));
        for (size_t i = 1; i <= tabOrder.size(); ++i) {
            PressKey(window, Qt::Key_Tab);
            EXPECT_EQ(window->focusWidget(), tabOrder[i % tabOrder.size()]) << i;
        }

        CSortListCtrl& list = dialog.GetList();
        EXPECT_EQ(list.GetExtendedStyle(), LVS_EX_FULLROWSELECT);
        EXPECT_EQ(list.GetColumnCount(), 7);
        EXPECT_EQ(list.GetItemCount(), 0);
        auto* view = Control<QTableView>(window, IDC_LOG_LIST);
        QStringList headings;
        for (int i = 0; i < view->model()->columnCount(); ++i) {
            headings << view->model()->headerData(i, Qt::Horizontal).toString();
        }
        EXPECT_EQ(headings, QStringList({"TimeT", "Date time", "AL Q P E", "Last Value",
                                         "Max Value", "Min Value", "Avg Value"}));
        EXPECT_FALSE(window->windowIcon().isNull());
        EXPECT_EQ(dialog.GetIcon(TRUE), dialog.GetMainIcon());
        EXPECT_EQ(dialog.GetIcon(FALSE), dialog.GetMainIcon());
        EXPECT_EQ(dialog.SendMessage(WM_QUERYDRAGICON),
                  reinterpret_cast<LRESULT>(dialog.GetMainIcon()));
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(LogViewDialogTest, ChineseTextsHaveGlyphsInTheDialogFont) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        const QRawFont font = QRawFont::fromFont(window->font());
        ASSERT_TRUE(font.isValid());
        for (const char* text : {"瀏覽", "取消", "關於 Quarnel(&A)...", "確定", "版權所有"}) {
            for (const QChar c : QString::fromUtf8(text)) {
                EXPECT_TRUE(font.supportsCharacter(c)) << text;
            }
        }
        PressKey(window, Qt::Key_Escape);
    });
}

QStringList PopUpSystemMenu(QDialog* window, int accessKey, bool byKeyboard);

// Each way out ends the dialog with IDCANCEL at once.
struct EndCase {
    const char* name;
    std::function<void(QDialog*)> act;
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class EndingTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndingTest, EndsWithCancel) {
    CLogViewDialog dialog;
    EXPECT_EQ(RunModal(dialog, GetParam().act), IDCANCEL);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

const EndCase kEndCases[] = {
    {"Escape", [](QDialog* w) { PressKey(w, Qt::Key_Escape); }},
    {"CancelButton", [](QDialog* w) { Control<QPushButton>(w, IDCANCEL)->click(); }},
    {"EnterOnCancelButton",
     [](QDialog* w) {
         Control<QPushButton>(w, IDCANCEL)->setFocus();
         PressKey(w, Qt::Key_Return);
     }},
    {"CloseBox", [](QDialog* w) { w->close(); }},
    {"SystemMenuCloseByAltSpace", [](QDialog* w) { PopUpSystemMenu(w, Qt::Key_C, true); }},
};

INSTANTIATE_TEST_SUITE_P(WaysOut, EndingTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogViewDialogTest, ApplicationEndsWhenTheDialogEnds) {
    WhenModal<QDialog>([](QDialog* window) { PressKey(window, Qt::Key_Escape); });
    EXPECT_EQ(theApp.InitInstance(), FALSE);
    EXPECT_EQ(theApp.m_pMainWnd, nullptr);
}

TEST_F(LogViewDialogTest, CommandsNoDialogHandlesGoToTheApplicationsMap) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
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
    QTimer::singleShot(50, [&items, accessKey] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        for (QAction* action : menu->actions()) {
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        if (accessKey != 0) {
            PressKey(menu, accessKey);
        }
        if (menu->isVisible()) {
            menu->close();
        }
    });
    if (byKeyboard) {
        PressKey(window, Qt::Key_Space, Qt::AltModifier);
    } else {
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
        testing_modal::WhenOtherModal(window, [&about](QDialog* box) {
            about << box->windowTitle();
            for (QLabel* label : box->findChildren<QLabel*>()) {
                about << (label->pixmap().isNull() ? label->text() : QStringLiteral("[icon]"));
            }
            Control<QPushButton>(box, IDOK)->click();
        });
        const QStringList items = PopUpSystemMenu(window, Qt::Key_A, false);
        EXPECT_EQ(items, QStringList({"關閉(&C)", "-", "關於 Quarnel(&A)..."}));
        EXPECT_EQ(about, QStringList({"關於 Quarnel", "[icon]", "Quarnel Version 1.0",
                                      QString::fromUtf8(kAboutSecondLine)}));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::activeModalWidget(), window);

        // Any command from 0x0010 to 0x001F is the About item's.
        int opened = 0;
        testing_modal::WhenOtherModal(window, [&opened](QDialog* box) {
            ++opened;
            PressKey(box, Qt::Key_Escape);
        });
        dialog.SendMessage(WM_SYSCOMMAND, 0x001F, 0);
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(Title(window), "Quarnel");
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

TEST_F(LogViewDialogTest, RightClickOnAControlShowsNoSystemMenu) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        bool popped = false;
        QTimer::singleShot(50, [&popped] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popped = true;
                popup->close();
            }
        });
        QWidget* button = Control<QWidget>(window, IDOK);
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
        auto* view = Control<QTableView>(window, IDC_LOG_LIST);
        QApplication::processEvents();
        const QRect cell = view->visualRect(view->model()->index(1, 4));
        ASSERT_TRUE(cell.isValid());
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(
                type, cell.center(), view->viewport()->mapToGlobal(cell.center()), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &event);
        }
        EXPECT_TRUE(view->selectionModel()->isRowSelected(1, QModelIndex()));
        EXPECT_EQ(view->selectionModel()->selectedIndexes().size(), 7);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL);
}

// What a Browse that ends early leaves, starting from a listed log.
struct BrowseEndCase {
    const char* name;
    const char* file;  // written with one record, or empty
    bool locked;       // held open for writing by someone else
    bool cancel;       // the chooser is cancelled instead
    bool rowsKept, titleIsNew, pathIsNew;
};

void PrintTo(const BrowseEndCase& c, std::ostream* os) {
    *os << c.name;
}

class BrowseEndTest : public LogViewDialogTest,
                      public ::testing::WithParamInterface<BrowseEndCase> {};

TEST_P(BrowseEndTest, LeavesListTitleAndPathAsExpected) {
    const BrowseEndCase& c = GetParam();
    const std::string first = UnorderedLog();
    std::string second;
    if (c.file != nullptr) {
        second = std::string(c.file).find("empty") != std::string::npos
                     ? WriteFile(c.file, "")
                     : WriteLog(c.file, {Minute(60, 0, 1, 1, 1, 1)});
    }
    int lockFd = -1;
    if (c.locked) {
        lockFd = ::open(second.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        ASSERT_EQ(fcntl(lockFd, F_OFD_SETLK, &lock), 0);
    }

    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, first);
        ASSERT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        if (c.cancel) {
            testing_modal::CancelFileDialog();
            PressKey(window, Qt::Key_Return);
        } else {
            Browse(window, second);
        }
        EXPECT_EQ(dialog.GetList().GetItemCount(), c.rowsKept ? 3 : 0);
        EXPECT_EQ(Title(window), c.titleIsNew ? second : first);
        EXPECT_EQ(std::string(dialog.GetPath()), c.pathIsNew ? second : "");
        PressKey(window, Qt::Key_Escape);
    });
    if (lockFd >= 0) {
        ::close(lockFd);
    }
}

const BrowseEndCase kBrowseEndCases[] = {
    {"ChooserCancelled", nullptr, false, true, true, false, false},
    {"LowercaseKindLetter", "station_m.dat", false, false, true, false, true},
    {"FileHeldForWriting", "held_M.dat", true, false, false, false, true},
    {"EmptyFile", "empty_M.dat", false, false, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Ends, BrowseEndTest, ::testing::ValuesIn(kBrowseEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogViewDialogTest, FixDataRepairsTheChosenFileAndLeavesTheList) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(Title(window), path);
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(QFile::exists(QString::fromStdString(path + ".bak")));
    QFile repaired(QString::fromStdString(path));
    ASSERT_TRUE(repaired.open(QIODevice::ReadOnly));
    const QByteArray bytes = repaired.readAll();
    ASSERT_EQ(bytes.size(), 2 * kSummaryRecordSize);
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    EXPECT_EQ(ReadLogTime(data), 1000000000 - 40);  // moved to the start of its minute
    EXPECT_EQ(ReadLogTime(data + kSummaryRecordSize), 1000000020);
}

TEST_F(LogViewDialogTest, FixDataBeforeAnyBrowseChangesNothing) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        EXPECT_EQ(Title(window), "Quarnel");
        EXPECT_TRUE(window->isVisible());
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(LogViewDialogTest, NewBrowseKeepsTheSortMarkAndListsInFileOrder) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto* view = Control<QTableView>(window, IDC_LOG_LIST);
        Browse(window, path);
        ClickHeading(view, 0);
        const Rows sorted = ListRows(dialog.GetList());
        ASSERT_EQ(sorted.size(), 3u);
        EXPECT_EQ(sorted[0][0], "1000000000");
        EXPECT_EQ(dialog.GetList().GetSortColumn(), 0);

        Browse(window, path);
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(dialog.GetList().GetSortColumn(), 0);
        EXPECT_EQ(dialog.GetList().GetSortHeader().GetSortColumn(), 0);
        PressKey(window, Qt::Key_Escape);
    });
}

// A minimised window paints its icon centred, rounding as integer division
// does (toward zero), also in a client area narrower than the icon.
struct IconCase {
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
            window->setFixedSize(c.width, c.height);
        }
        window->setWindowState(Qt::WindowMinimized);
        ASSERT_TRUE(dialog.IsIconic());
        // Only the dialog's own painting is looked at: its controls lie over it.
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            child->hide();
        }
        const QImage shot = window->grab().toImage();
        const int x = c.width != 0 ? c.x : (window->width() - 32 + 1) / 2;
        const int y = c.width != 0 ? c.y : (window->height() - 32 + 1) / 2;
        const QImage icon = uiqt::IconImage(dialog.GetMainIcon(), 32);
        int inside = 0, same = 0;
        for (int row = 0; row < 32; ++row) {
            for (int col = 0; col < 32; ++col) {
                const QPoint at(x + col, y + row);
                if (qAlpha(icon.pixel(col, row)) != 0 && shot.rect().contains(at)) {
                    ++inside;
                    same += shot.pixel(at) == (icon.pixel(col, row) | 0xFF000000);
                }
            }
        }
        EXPECT_GT(inside, 200);
        EXPECT_EQ(same, inside);
        window->setWindowState(Qt::WindowNoState);
        PressKey(window, Qt::Key_Escape);
    });
}

const IconCase kIconCases[] = {
    {0, 0, 0, 0}, {36, 36, 2, 2}, {20, 36, -5, 2},  // (20 - 32 + 1) / 2 is -5, not -6
};

INSTANTIATE_TEST_SUITE_P(ClientSizes, MinimisedTest, ::testing::ValuesIn(kIconCases));

}  // namespace
