// What the window remembers between runs: its place, its columns' widths, the folder Browse
// was in and the logs opened last. Each run here is a dialog made anew, as the next start of
// the program makes it; the fixture gives the test program settings of its own.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScreen>
#include <functional>
#include <string>
#include <vector>

#include "app/LogViewDialog.h"
#include "platform/ui/Settings.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "tests/app/DialogTesting.h"

namespace {

using namespace dialog_testing;

// Opens the program's dialog several times over and checks what reaches a later run through the
// settings. A test either changes something in one run and looks for it in the next, or writes
// settings itself, wrong ones included, and looks at what the window makes of them. The results
// are read from the window's geometry, the list's header, the list's menu actions and the folder
// in which the file chooser starts.
uiqt::ListView* ListOf(QWidget* window) {
    return Control<uiqt::ListView>(window, IDC_LOG_LIST);
}

// The list's menu items as the user reads them: "" for a line, a heading in brackets.
std::vector<std::string> MenuTexts(QWidget* window) {
    std::vector<std::string> texts;
    for (const QAction* action : ListOf(window)->actions()) {
        const std::string text = action->text().toStdString();
        texts.push_back(action->isSeparator() ? "" : action->isEnabled() ? text : "[" + text + "]");
    }
    return texts;
}

// The recent logs' items, in the menu's order.
std::vector<std::string> RecentItems(QWidget* window) {
    std::vector<std::string> items;
    for (const QAction* action : ListOf(window)->actions()) {
        const std::string text = action->text().toStdString();
        // The digit tells a recent log from other items with an access key: in "&3 /x" it stands
        // at position 1, in "1&0 /x" at position 2. The emptiness test must come before text[0] is
        // used. The cast is needed because isdigit is undefined for negative values, which bytes
        // of Chinese text can be where char is signed.
        if (!action->isSeparator() && action->isEnabled() && !text.empty() &&
            (text.rfind("&", 0) == 0 || text.rfind("1&0", 0) == 0) &&
            isdigit(static_cast<unsigned char>(text[text[0] == '&' ? 1 : 2]))) {
            items.push_back(text);
        }
    }
    return items;
}

// Finds the item by its place counted from zero: 1 looks for "&2 ", and 9 for "1&0 ". Returns null
// when the menu has no such item, so callers check before they trigger it. Opening a log can
// renumber the items, so look one up again after each opening.
QAction* RecentAction(QWidget* window, size_t nIndex) {
    for (QAction* action : ListOf(window)->actions()) {
        if (!action->isSeparator() && action->isEnabled() &&
            action->text().startsWith(nIndex < 9 ? QString("&%1 ").arg(nIndex + 1) : "1&0 ")) {
            return action;
        }
    }
    return nullptr;
}

// Each test is a series of runs. Widgets do not outlive their run, so the steps copy what they
// need into variables of the test.
class RememberedTest : public LogViewDialogTest {
protected:
    // One run of the program's window, with steps inside.
    void Run(const std::function<void(CLogViewDialog&, QDialog*)>& steps) {
        // Local to the call, so the dialog is gone when Run returns and the next one starts from
        // the settings alone.
        CLogViewDialog dialog;
        RunModal(dialog, [&](QDialog* window) { steps(dialog, window); });
    }
    std::string MinuteLog(const char* name) {
        // One record is enough to be listed. Its time is a multiple of 60, so it lies at the start
        // of a minute.
        return WriteLog(name, {Minute(1000000020, 0, 1, 1, 1, 1)});
    }
};

TEST_F(RememberedTest, TheWindowOpensWhereItWasClosed) {
    QRect first, closedAt;
    Run([&](CLogViewDialog&, QDialog* window) {
        first = window->geometry();
        // Within the screen (the offscreen one is 800 by 600).
        window->setGeometry(QRect(11, 23, first.width() + 30, first.height() + 20));
        // Lets the new geometry take effect; it is then read back, because the window system may
        // not grant exactly what was asked.
        QApplication::processEvents();
        closedAt = window->geometry();
    });
    // Without a real change of size, a window that remembered nothing could still pass the
    // comparison below.
    ASSERT_EQ(closedAt.size(), first.size() + QSize(30, 20));
    QRect reopened;
    Run([&](CLogViewDialog&, QDialog* window) { reopened = window->geometry(); });
    EXPECT_EQ(reopened, closedAt);
}

TEST_F(RememberedTest, AMaximisedWindowOpensMaximisedAndKeepsItsFormerSize) {
    QRect normal;
    Run([&](CLogViewDialog&, QDialog* window) {
        // Made larger than at first, so that coming back from maximised at the first size would
        // show as a failure. The size is noted before maximising, which changes the geometry.
        window->setGeometry(QRect(20, 30, window->width() + 40, window->height() + 20));
        QApplication::processEvents();
        normal = window->geometry();
        window->showMaximized();
        QApplication::processEvents();
    });
    Run([&](CLogViewDialog&, QDialog* window) {
        EXPECT_TRUE(window->isMaximized());
        window->showNormal();
        QApplication::processEvents();
        // The size alone is compared; the place after leaving the maximised state is not checked.
        EXPECT_EQ(window->size(), normal.size());
    });
}

TEST_F(RememberedTest, AWindowLeftOffEveryScreenComesBackOntoOne) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* pszName;
        int x, y;
    };
    // With the 500 by 400 stored below, each place lies wholly outside the primary screen: from
    // -5000 the window would end near -4500, and from -2000 its bottom would be near -1600.
    const Case cases[] = {{"far right", screen.right() + 3000, 100},
                          {"far below", 50, screen.bottom() + 3000},
                          {"above", 50, -2000},
                          {"far left", -5000, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CSettingsStore window("Window");
        // All four values are written for every case, because the run before has stored its own
        // window's place on closing.
        window.Write("Left", c.x);
        window.Write("Top", c.y);
        window.Write("Width", 500);
        window.Write("Height", 400);
        Run([&](CLogViewDialog&, QDialog* dialogWindow) {
            const QRect placed = dialogWindow->geometry();
            // The top left corner must be on the screen, and at least 64 pixels of the width, or
            // the whole width if the window is narrower.
            EXPECT_TRUE(screen.contains(placed.topLeft())) << placed.x() << "," << placed.y();
            EXPECT_GE(screen.intersected(placed).width(), std::min(64, placed.width()));
        });
    }
}

TEST_F(RememberedTest, SizesThatAreNoSizesOfTheWindowAreNotTaken) {
    QSize first;
    // Measured before any size is written, this is the size that each refused one must fall back
    // to.
    Run([&](CLogViewDialog&, QDialog* window) { first = window->size(); });
    struct Case {
        const char* pszName;
        int cx, cy;
    };
    // Too small, below zero and too large (1048576 pixels each way): each pair is a number that
    // can be read but not used.
    const Case cases[] = {{"smaller than the first size", 10, 10},
                          {"negative", -600, -400},
                          {"beyond any screen", 1 << 20, 1 << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CSettingsStore window("Window");
        window.Write("Left", 10);
        window.Write("Top", 10);
        window.Write("Width", c.cx);
        window.Write("Height", c.cy);
        Run([&](CLogViewDialog&, QDialog* dialogWindow) {
            EXPECT_EQ(dialogWindow->size(), first);
        });
    }
    // A width that is no number either.
    CSettingsStore("Window").Write("Width", "wide");
    // Only the width is spoiled here; the other three values are still those the last run stored.
    Run([&](CLogViewDialog&, QDialog* window) { EXPECT_EQ(window->size(), first); });
}

TEST_F(RememberedTest, ColumnWidthsAreKeptAndWrongOnesLeftOut) {
    std::vector<int> first, set;
    Run([&](CLogViewDialog&, QDialog* window) {
        QHeaderView* header = ListOf(window)->Header();
        for (int i = 0; i < header->count(); ++i) {
            // The first width is noted before the column is resized, for the wrong values further
            // down. The new widths are 40, 55, 70 and so on, different for each column, so widths
            // given to the wrong column would be noticed. They are read back in case the header
            // adjusts them.
            first.push_back(header->sectionSize(i));
            header->resizeSection(i, 40 + 15 * i);
            set.push_back(header->sectionSize(i));
        }
    });
    // Stops the test here if the columns are not seven, since the indexes below rely on it.
    ASSERT_EQ(first.size(), 7u);
    Run([&](CLogViewDialog&, QDialog* window) {
        QHeaderView* header = ListOf(window)->Header();
        for (int i = 0; i < header->count(); ++i) {
            EXPECT_EQ(header->sectionSize(i), set[static_cast<size_t>(i)]) << "column " << i;
        }
    });
    // Widths no column has: each such column keeps its first width.
    CSettingsStore columns("Columns");
    columns.Write("Width0", 0);
    columns.Write("Width1", -50);
    columns.Write("Width2", 100000);
    columns.Write("Width3", "wide");
    Run([&](CLogViewDialog&, QDialog* window) {
        QHeaderView* header = ListOf(window)->Header();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(header->sectionSize(i), first[static_cast<size_t>(i)]) << "column " << i;
        }
        // Column 4 was set to 100 and its stored width is left alone: a wrong width costs its own
        // column only, not those after it.
        EXPECT_EQ(header->sectionSize(4), set[4]);
    });
}

TEST_F(RememberedTest, RecentLogsAreMostRecentFirstOnceEachAndKeptForTheNextRun) {
    const std::string a = MinuteLog("a_M.dat"), b = MinuteLog("b_M.dat"), c = MinuteLog("c_M.dat");
    Run([&](CLogViewDialog& dialog, QDialog* window) {
        EXPECT_TRUE(RecentItems(window).empty());
        EXPECT_EQ(MenuTexts(window).back(), "關於 Quarnel...");
        // The list grows as a; b a; a b; c a b. Opening a again moves it to the front instead of
        // adding it twice.
        for (const std::string& path : {a, b, a, c}) {
            dialog.OpenLog(path.c_str());
        }
        EXPECT_EQ(RecentItems(window), (std::vector<std::string>{"&1 " + c, "&2 " + a, "&3 " + b}));
    });
    Run([&](CLogViewDialog&, QDialog* window) {
        const std::vector<std::string> texts = MenuTexts(window);
        // The heading, the logs and a line, just before the About item.
        ASSERT_GE(texts.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(texts.end() - 6, texts.end()),
                  (std::vector<std::string>{"[最近開啟的記錄檔]", "&1 " + c, "&2 " + a, "&3 " + b,
                                            "", "關於 Quarnel..."}));
    });
}

TEST_F(RememberedTest, TenRecentLogsAtMost) {
    std::vector<std::string> logs;
    // Opened from s0 to s11, the logs leave s11 in front and s2 in tenth place; s0 and s1 have
    // dropped out.
    for (int n = 0; n < 12; ++n) {
        logs.push_back(MinuteLog(("s" + std::to_string(n) + "_M.dat").c_str()));
    }
    Run([&](CLogViewDialog& dialog, QDialog* window) {
        for (const std::string& path : logs) {
            dialog.OpenLog(path.c_str());
        }
        const std::vector<std::string> items = RecentItems(window);
        ASSERT_EQ(items.size(), 10u);
        EXPECT_EQ(items.front(), "&1 " + logs[11]);
        EXPECT_EQ(items.back(), "1&0 " + logs[2]);
    });
}

TEST_F(RememberedTest, ChoosingARecentLogListsItAndAMissingOneSaysSoAndStays) {
    const std::string a = MinuteLog("a_M.dat"), b = MinuteLog("b_M.dat");
    Run([&](CLogViewDialog& dialog, QDialog*) {
        dialog.OpenLog(a.c_str());
        dialog.OpenLog(b.c_str());
    });
    // Removed between the runs, so the settings still name b as the most recent log while its file
    // is gone.
    QFile::remove(QString::fromStdString(b));
    Run([&](CLogViewDialog& dialog, QDialog* window) {
        // The order is b, a at this point, so index 1 is a. Choosing it puts a first and b second,
        // which is why index 1 means b further down.
        QAction* second = RecentAction(window, 1);
        ASSERT_NE(second, nullptr);
        second->trigger();
        EXPECT_EQ(dialog.GetPath(), a.c_str());
        EXPECT_EQ(Title(window), a);
        EXPECT_EQ(ListRows(dialog.GetList()).size(), 1u);
        EXPECT_EQ(RecentItems(window), (std::vector<std::string>{"&1 " + a, "&2 " + b}));

        // Has to exist before the missing log is chosen, so that the message is among its texts.
        MessageBoxes boxes;
        QAction* missing = RecentAction(window, 1);
        ASSERT_NE(missing, nullptr);
        missing->trigger();
        QApplication::processEvents();
        ASSERT_EQ(boxes.Texts().size(), 1u);
        EXPECT_TRUE(Contains(boxes.Texts()[0], b.c_str())) << boxes.Texts()[0];
        // The list keeps the log listed before, and the missing log its place.
        EXPECT_EQ(Title(window), a);
        EXPECT_EQ(RecentItems(window), (std::vector<std::string>{"&1 " + a, "&2 " + b}));
    });
}

TEST_F(RememberedTest, BrowseStartsWhereItWasLastWithNoLogListed) {
    const std::string a = MinuteLog("a_M.dat");
    const QString folder = QFileInfo(QString::fromStdString(a)).absolutePath();
    Run([&](CLogViewDialog&, QDialog* window) { Browse(window, a); });
    QString started;
    Run([&](CLogViewDialog&, QDialog* window) {
        // Set up before the key press, because the chooser opens modally in answer to it.
        // Rejecting the chooser lists no log, so the run ends with nothing newly browsed to.
        WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            started = chooser->directory().absolutePath();
            chooser->reject();
        });
        PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(started, folder);
    // A folder that is gone no longer counts.
    m_dir.remove();
    QString startedAfter;
    Run([&](CLogViewDialog&, QDialog* window) {
        WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            startedAfter = chooser->directory().absolutePath();
            chooser->reject();
        });
        PressKey(window, Qt::Key_Return);
    });
    // Only the vanished folder is ruled out; where the chooser starts instead is left open here.
    EXPECT_NE(startedAfter, folder);
}

// The first Browse of all (nothing listed, browsed or opened before) starts in the user's
// documents; at home while there is no Documents folder. A log opened later takes over.
TEST_F(RememberedTest, FirstBrowseStartsInTheDocumentsFolder) {
    // The variable belongs to the whole test process, so its value is kept and put back at the end
    // for the tests that follow.
    const QByteArray formerHome = qgetenv("HOME");
    struct Case {
        const char* name;
        bool bDocuments;
        const char* startsIn;  // below the home folder
    };
    const Case cases[] = {
        {"a Documents folder", true, "Documents"},
        {"no Documents folder", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag prints as 1 or 0, giving each case a home of its own; in a shared one the
        // second case would find the Documents folder of the first.
        const QString home = m_dir.filePath(QString("home-%1").arg(c.bDocuments));
        ASSERT_TRUE(QDir().mkpath(home));
        if (c.bDocuments) {
            ASSERT_TRUE(QDir(home).mkdir("Documents"));
        }
        // Must be set before the run starts, since the dialog looks for the folders below it.
        qputenv("HOME", QFile::encodeName(home));
        QString started;
        Run([&](CLogViewDialog&, QDialog* window) {
            WhenModal<QFileDialog>([&](QFileDialog* chooser) {
                started = chooser->directory().absolutePath();
                // Nothing is chosen, so no folder is remembered and the second case is still a
                // first Browse.
                chooser->reject();
            });
            PressKey(window, Qt::Key_Return);
        });
        // With an empty startsIn the joined path can end in a slash, which absolutePath does not
        // return, so it is taken off before comparing.
        EXPECT_EQ(started,
                  QDir(home).absoluteFilePath(c.startsIn).remove(QRegularExpression("/$")));
    }
    // A log opened from the command line, not browsed to: its folder from now on.
    const std::string log = MinuteLog("opened_M.dat");
    // OpenLog lists the log without a chooser, so the folder found in the next run can only come
    // from the log opened here.
    Run([&](CLogViewDialog& dialog, QDialog*) { dialog.OpenLog(log.c_str()); });
    QString started;
    Run([&](CLogViewDialog&, QDialog* window) {
        WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            started = chooser->directory().absolutePath();
            chooser->reject();
        });
        PressKey(window, Qt::Key_Return);
    });
    EXPECT_EQ(started, QFileInfo(QString::fromStdString(log)).absolutePath());
    qputenv("HOME", formerHome);
}

}  // namespace
