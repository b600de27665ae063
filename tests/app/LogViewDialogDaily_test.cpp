// The main dialog as a daily tool: a log from the command line or a drop, a window that
// grows, rows copied and exported as the companion prints them, the list's context menu
// and keys, and the messages of Fix Data.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>
#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QUrl>

#include "app/LogViewDialog.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "tests/app/DialogTesting.h"
#include "tests/common/TempFiles.h"

namespace {

using namespace dialog_testing;

// What the command-line companion prints for `args`.
std::string Companion(const QStringList& args) {
    QProcess cli;
    cli.start(QStringLiteral(QUARNEL_CLI_PATH), args);
    EXPECT_TRUE(cli.waitForFinished(30000));
    EXPECT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
    return cli.readAllStandardOutput().toStdString();
}

// Runs `action` on the popup menu that shows up next, giving its items' texts ("-" for a
// separator); `choose` picks the item of that text, else the menu is closed.
void WhenPopup(QStringList* items, const QString& choose) {
    QTimer::singleShot(30, [items, choose] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            const QString text = action->isSeparator() ? QStringLiteral("-") : action->text();
            *items << text;
            if (text == choose) {
                chosen = action;
            }
        }
        menu->close();
        if (chosen != nullptr) {
            chosen->trigger();
        }
    });
}

// The texts of the items of the popup menu that shows up next that can be chosen; the menu
// is then closed.
void WhenPopupEnabled(QStringList* enabled) {
    QTimer::singleShot(30, [enabled] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled()) {
                    *enabled << action->text();
                }
            }
            menu->close();
        }
    });
}

void RightClick(uiqt::ListView* view, int row) {
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &event);
}

class DailyTest : public LogViewDialogTest {
protected:
    // A minute log of n records, one a minute, with values that go negative.
    std::string LongLog(const char* name, int n) {
        std::vector<SummaryRecord> records;
        for (int i = 0; i < n; ++i) {
            const float v = static_cast<float>((i * 37) % 23) - 11.5f;
            records.push_back(
                Minute(1000000020 + 60 * i, static_cast<uint16_t>(i % 5), v, v + 1, v - 1, v));
        }
        return WriteLog(name, records);
    }
};

TEST_F(DailyTest, StartPathIsListedAsABrowseWouldList) {
    const std::string path = UnorderedLog();
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    CLogViewDialog dialog;
    dialog.SetStartPath("./station_M.dat");  // relative, as typed in a shell
    RunModal(dialog, [&](QDialog* window) {
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(Title(window), path);
        EXPECT_EQ(std::string(dialog.GetPath()), path);
        PressKey(window, Qt::Key_Escape);
    });
    QDir::setCurrent(saved);
}

TEST_F(DailyTest, StartPathThatCannotBeListedSaysWhy) {
    const std::string missing = m_dir.filePath(QStringLiteral("gone_M.dat")).toStdString();
    MessageBoxes boxes;
    CLogViewDialog dialog;
    dialog.SetStartPath(missing.c_str());
    RunModal(dialog, [&](QDialog* window) {
        EXPECT_EQ(dialog.GetList().GetItemCount(), 0);
        EXPECT_EQ(Title(window), "Quarnel");
        EXPECT_EQ(std::string(dialog.GetPath()), missing);
        PressKey(window, Qt::Key_Escape);
    });
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "無法開啟 " + missing + "：\n檔案不存在。");
}

TEST_F(DailyTest, DroppedFileIsListedTheFirstOfSeveral) {
    const std::string path = UnorderedLog();
    const std::string other = LongLog("other_M.dat", 4);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto drop = [window](const QList<QUrl>& urls) {
            QMimeData data;
            data.setUrls(urls);
            const QPoint at(window->width() / 3, window->height() / 2);
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(window, &enter);
            const bool accepted = enter.isAccepted();
            if (accepted) {
                QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton,
                                   Qt::NoModifier);
                QApplication::sendEvent(window, &dropped);
                QApplication::processEvents();
            }
            return accepted;
        };
        EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.org/a_M.dat"))}));
        EXPECT_EQ(Title(window), "Quarnel");
        EXPECT_TRUE(drop({QUrl::fromLocalFile(QString::fromStdString(path)),
                          QUrl::fromLocalFile(QString::fromStdString(other))}));
        EXPECT_EQ(ListRows(dialog.GetList()), kUnorderedRows);
        EXPECT_EQ(Title(window), path);
        EXPECT_EQ(std::string(dialog.GetPath()), path);
        PressKey(window, Qt::Key_Escape);
    });
}

// The list takes all new room; the buttons keep their distances to the top or bottom
// and to the right edge.
TEST_F(DailyTest, ControlsFollowTheWindowsEdges) {
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto geometryOf = [window](int id) { return Control<QWidget>(window, id)->geometry(); };
        const QSize first = window->size();
        const QRect list = geometryOf(IDC_LOG_LIST), browse = geometryOf(IDOK),
                    cancel = geometryOf(IDCANCEL), fix = geometryOf(IDC_FIX_DATA);
        EXPECT_EQ(fix.bottom(), list.bottom());
        // The columns as the template made them; the last one takes what the list gains.
        const QHeaderView* header = window->findChild<uiqt::ListView*>()->Header();
        std::vector<int> widths;
        for (int i = 0; i < header->count(); ++i) {
            widths.push_back(header->sectionSize(i));
        }
        ASSERT_EQ(widths.size(), 7u);
        for (const QSize grow : {QSize(300, 200), QSize(1, 0), QSize(0, 0)}) {
            window->resize(first + grow);
            QApplication::processEvents();
            const int dx = grow.width(), dy = grow.height();
            EXPECT_EQ(geometryOf(IDC_LOG_LIST), list.adjusted(0, 0, dx, dy));
            for (int i = 0; i < header->count(); ++i) {
                EXPECT_EQ(header->sectionSize(i), widths[i] + (i == 6 ? dx : 0)) << i;
            }
            EXPECT_EQ(geometryOf(IDOK), browse.translated(dx, 0));
            EXPECT_EQ(geometryOf(IDCANCEL), cancel.translated(dx, 0));
            EXPECT_EQ(geometryOf(IDC_FIX_DATA), fix.translated(dx, dy));
        }
        // Never smaller than the template.
        window->resize(first - QSize(100, 100));
        EXPECT_EQ(window->size(), first);
        PressKey(window, Qt::Key_Escape);
    });
}

// Once a log is listed, by Browse or from the command line, the keys work on the list at
// once, from its first row: End goes to the last row without a click first.
TEST_F(DailyTest, ListedLogTakesTheKeys) {
    const std::string path = LongLog("keys_M.dat", 30);
    for (const bool bStartPath : {false, true}) {
        CLogViewDialog dialog;
        if (bStartPath) {
            dialog.SetStartPath(path.c_str());
        }
        RunModal(dialog, [&](QDialog* window) {
            if (!bStartPath) {
                Browse(window, path);
            }
            auto* view = window->findChild<uiqt::ListView*>();
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(QApplication::focusWidget(), view) << bStartPath;
            EXPECT_EQ(view->currentIndex().row(), 0) << bStartPath;
            EXPECT_EQ(dialog.GetList().GetSelectedCount(), 0u) << bStartPath;
            PressKey(view, Qt::Key_End);
            EXPECT_EQ(view->currentIndex().row(), 29) << bStartPath;
            // Enter still means Browse, as the dialog's default button.
            bool bChooser = false;
            WhenModal<QFileDialog>([&](QFileDialog* chooser) {
                bChooser = true;
                chooser->reject();
            });
            PressKey(window, Qt::Key_Return);
            EXPECT_TRUE(bChooser) << bStartPath;
            PressKey(window, Qt::Key_Escape);
        });
    }
}

// The next Browse starts in the listed log's folder, where its neighbours are.
TEST_F(DailyTest, BrowseStartsInTheListedLogsFolder) {
    QDir(m_dir.path()).mkdir(QStringLiteral("station"));
    const std::string path = WriteLog("station/s_M.dat", {Minute(1000000020, 0, 1, 1, 1, 1)});
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        QString folder;
        WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            folder = chooser->directory().absolutePath();
            chooser->reject();
        });
        PressKey(window, Qt::Key_Return);
        EXPECT_EQ(folder, QFileInfo(QString::fromStdString(path)).absolutePath());
        EXPECT_EQ(Title(window), path);  // a cancelled Browse keeps the listed log
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, CopyOfAllRowsIsTheCompanionsListing) {
    const std::string path = LongLog("long_M.dat", 50);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        PressKey(window, Qt::Key_C, Qt::ControlModifier);  // nothing selected: kept
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        PressKey(window, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 50u);
        PressKey(window, Qt::Key_C, Qt::ControlModifier);
        const std::string listing =
            Companion({QStringLiteral("list"), QString::fromStdString(path)});
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), listing);
        // Plain "text/plain" too: X11 offers only that as UTF8_STRING, STRING and TEXT,
        // which terminals and older programs paste.
        const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(pData, nullptr);
        EXPECT_EQ(pData->data(QStringLiteral("text/plain")).toStdString(), listing);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, CopyTakesTheSelectedRowsInTheOrderShown) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        ClickHeading(view, 0);  // 1000000000, 1000000020, 1000000020
        CSortListCtrl& list = dialog.GetList();
        list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        const Rows shown = ListRows(list);
        std::string expected =
            "TimeT\tDate time\tAL Q P E\tLast Value\tMax Value\tMin Value\tAvg Value\n";
        for (int row : {0, 2}) {
            for (size_t col = 0; col < shown[row].size(); ++col) {
                expected += shown[row][col] + (col + 1 < shown[row].size() ? "\t" : "\n");
            }
        }
        view->setFocus();
        PressKey(window, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), expected);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, ExportWritesTheCompanionsCsvInTheOrderShown) {
    const std::string path = LongLog("long_M.dat", 30);
    const QString csv = m_dir.filePath(QStringLiteral("out"));  // the dialog adds .csv
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        QStringList items;
        QString proposed;
        WhenModal<QFileDialog>([&proposed, csv](QFileDialog* chooser) {
            proposed = chooser->selectedFiles().value(0);
            chooser->selectFile(csv);
            QMetaObject::invokeMethod(chooser, "accept");
        });
        WhenPopup(&items, QStringLiteral("匯出 CSV(&E)..."));
        RightClick(view, 0);
        QApplication::processEvents();
        EXPECT_EQ(proposed, QString::fromStdString(path).replace(QStringLiteral(".dat"),
                                                                 QStringLiteral(".csv")));
        PressKey(window, Qt::Key_Escape);
    });
    QFile file(csv + QStringLiteral(".csv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        file.readAll().toStdString(),
        Companion({QStringLiteral("list"), QStringLiteral("--csv"), QString::fromStdString(path)}));
    EXPECT_FALSE(QFile::exists(csv + QStringLiteral(".csv.part")));
}

TEST_F(DailyTest, ExportThatCannotBeWrittenSaysWhyAndLeavesNothing) {
    const std::string path = UnorderedLog();
    const QString csv = m_dir.filePath(QStringLiteral("out.csv"));
    // The export is written aside first; a folder in the way makes that fail.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("out.csv.part")));
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        MessageBoxes boxes;
        ChooseFile(csv);  // typed into the name field, as Browse's tests choose their logs
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_FILE_EXPORT_CSV, 0), 0);
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>{"無法匯出到 " + csv.toStdString() +
                                           "：\n這是一個資料夾。之前的檔案沒有變動。"});
        PressKey(window, Qt::Key_Escape);
    });
    EXPECT_FALSE(QFile::exists(csv));
}

TEST_F(DailyTest, ContextMenuGreysWhatCannotActNow) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        QStringList enabled;
        WhenPopupEnabled(&enabled);
        RightClick(view, 0);
        EXPECT_EQ(enabled, (QStringList{"瀏覽(&B)...", "關於 Quarnel..."}));

        Browse(window, path);
        dialog.GetList().SetItemState(-1, 0, LVIS_SELECTED);
        enabled.clear();
        WhenPopupEnabled(&enabled);
        RightClick(view, 0);
        EXPECT_TRUE(enabled.contains(QStringLiteral("重新讀取(&U)")));
        EXPECT_TRUE(enabled.contains(QStringLiteral("Fix Data(&D)")));
        EXPECT_TRUE(enabled.contains(QStringLiteral("匯出 CSV(&E)...")));
        EXPECT_FALSE(enabled.contains(QStringLiteral("複製(&C)")));  // nothing selected

        // Greyed only in the menu: the keys still reach their commands.
        PressKey(window, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 3u);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, RereadListsTheLogAsItNowStands) {
    const std::string path = LongLog("grows_M.dat", 3);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        EXPECT_EQ(dialog.GetList().GetItemCount(), 3);
        LongLog("grows_M.dat", 5);
        PressKey(window, Qt::Key_F5);
        EXPECT_EQ(dialog.GetList().GetItemCount(), 5);
        EXPECT_EQ(Title(window), path);
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, ContextMenuHoldsCopySelectAllExportChartAndAbout) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        const QStringList expected = {"瀏覽(&B)...",
                                      "重新讀取(&U)",
                                      "Fix Data(&D)",
                                      "-",
                                      "複製(&C)",
                                      "全選(&A)",
                                      "-",
                                      "跳至時間(&L)...",
                                      "尋找(&F)...",
                                      "找下一個(&N)",
                                      "找上一個(&P)",
                                      "下一筆標記 X 的記錄(&M)",
                                      "上一筆標記 X 的記錄(&R)",
                                      "只顯示標記 X 的記錄(&X)",
                                      "下一筆有問題的記錄(&O)",
                                      "上一筆有問題的記錄(&I)",
                                      "只顯示有問題的記錄(&Q)",
                                      "-",
                                      "匯出 CSV(&E)...",
                                      "圖表(&G)...",
                                      "-",
                                      "最近開啟的記錄檔",
                                      QString::fromStdString("&1 " + path),
                                      "-",
                                      "關於 Quarnel..."};
        // Each item's key is shown beside it.
        QStringList shortcuts;
        for (QAction* action : view->actions()) {
            shortcuts << action->shortcut().toString();
        }
        EXPECT_EQ(shortcuts,
                  (QStringList{"Ctrl+O", "F5", "", "", "Ctrl+C", "Ctrl+A", "", "Ctrl+L", "Ctrl+F", "F3", "Shift+F3", "F8",
                               "Shift+F8", "Ctrl+Shift+X", "F7", "Shift+F7", "Ctrl+Shift+P", "", "", "Ctrl+G", "", "", "", "", ""}));
        // By the mouse, by the Menu key and by Shift+F10 alike.
        QStringList byMouse, byMenuKey, byShiftF10;
        WhenPopup(&byMouse, QString());
        RightClick(view, 1);
        EXPECT_EQ(byMouse, expected);
        view->setFocus();
        WhenPopup(&byMenuKey, QString());
        QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5),
                              view->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(view, &key);
        EXPECT_EQ(byMenuKey, expected);
        WhenPopup(&byShiftF10, QString());
        PressKey(window, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_EQ(byShiftF10, expected);
        // G belongs to the chart alone, so Shift+F10 then G opens it.
        EXPECT_EQ(expected.filter(QStringLiteral("&G"), Qt::CaseInsensitive),
                  QStringList{QStringLiteral("圖表(&G)...")});
        QStringList chartItems;
        WhenPopup(&chartItems, QStringLiteral("圖表(&G)..."));
        RightClick(view, 1);
        const QWidgetList windows = QApplication::topLevelWidgets();
        EXPECT_TRUE(std::any_of(windows.begin(), windows.end(), [](QWidget* w) {
            return w->isVisible() && w->windowTitle().endsWith(QStringLiteral("圖表"));
        }));

        QStringList items;
        WhenPopup(&items, QStringLiteral("全選(&A)"));
        RightClick(view, 1);
        EXPECT_EQ(dialog.GetList().GetSelectedCount(), 3u);

        QString aboutTitle;
        testing_modal::WhenOtherModal(window, [&aboutTitle](QDialog* box) {
            aboutTitle = box->windowTitle();
            box->reject();
        });
        WhenPopup(&items, QStringLiteral("關於 Quarnel..."));
        RightClick(view, 1);
        EXPECT_EQ(aboutTitle, QStringLiteral("關於 Quarnel"));
        EXPECT_TRUE(window->isVisible());
        PressKey(window, Qt::Key_Escape);
    });
}

TEST_F(DailyTest, HomeEndAndANewBrowseMoveAsInAReportList) {
    const std::string path = LongLog("long_M.dat", 500);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        auto* view = Control<uiqt::ListView>(window, IDC_LOG_LIST);
        view->setFocus();
        QApplication::processEvents();
        view->setCurrentIndex(view->model()->index(10, 2));
        PressKey(window, Qt::Key_End);
        EXPECT_EQ(view->currentIndex().row(), 499);
        EXPECT_GT(view->verticalScrollBar()->value(), 0);
        PressKey(window, Qt::Key_Home);
        EXPECT_EQ(view->currentIndex().row(), 0);
        PressKey(window, Qt::Key_PageDown);
        const int page = view->currentIndex().row();
        EXPECT_GT(page, 5);
        PressKey(window, Qt::Key_PageDown);
        EXPECT_GT(view->currentIndex().row(), page);

        PressKey(window, Qt::Key_End);
        ASSERT_GT(view->verticalScrollBar()->value(), 0);
        Browse(window, path);
        QApplication::processEvents();
        EXPECT_EQ(view->verticalScrollBar()->value(), 0);
        PressKey(window, Qt::Key_Escape);
    });
}

// Each way Fix Data ends without a repair says why, naming the file.
struct FixEndCase {
    const char* name;
    const char* file;  // in the test's folder; written as a small unordered log unless "-"
    bool held;         // held open for writing by another program
    const char* message;
};

void PrintTo(const FixEndCase& c, std::ostream* os) {
    *os << c.name;
}

class FixEndTest : public DailyTest, public ::testing::WithParamInterface<FixEndCase> {};

TEST_P(FixEndTest, SaysWhyAndLeavesTheList) {
    const FixEndCase& c = GetParam();
    const std::string path = UnorderedLog();
    std::string target = m_dir.filePath(QString::fromUtf8(c.file)).toStdString();
    if (c.held) {
        target = WriteLog(c.file, {Minute(120, 0, 1, 1, 1, 1), Minute(60, 0, 1, 1, 1, 1)});
    }
    std::optional<WriterLock> writer;  // a logger holding the file
    if (c.held) {
        writer.emplace(target);
        ASSERT_TRUE(writer->Locked());
    }
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        MessageBoxes boxes;
        dialog.OpenLog(target.c_str());
        boxes.Clear();  // the listing's own message
        Control<QPushButton>(window, IDC_FIX_DATA)->click();
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_PRED2(Contains, boxes.Texts()[0], c.message);
        EXPECT_PRED2(Contains, boxes.Texts()[0], target.c_str());
        EXPECT_NE(boxes.Boxes()[0].icon, QMessageBox::Information);
        PressKey(window, Qt::Key_Escape);
    });
    writer.reset();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(target + ".bak")));
}

const FixEndCase kFixEndCases[] = {
    {"NoKindLetter", "notes.txt", false, "沒有記錄種類字母"},
    {"MissingFile", "gone_M.dat", false, "檔案不存在"},
    {"HeldByAWriter", "held_M.dat", true, "另一個程式正開著"},
};

INSTANTIATE_TEST_SUITE_P(Ends, FixEndTest, ::testing::ValuesIn(kFixEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DailyTest, FileDialogSpeaksChinese) {
    ASSERT_TRUE(AfxLoadStockTranslations());
    QString accept;
    WhenModal<QFileDialog>([&accept](QFileDialog* chooser) {
        if (auto* box = chooser->findChild<QDialogButtonBox*>()) {
            accept = box->buttons().value(0)->text();
        }
        chooser->reject();
    });
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        PressKey(window, Qt::Key_Return);
        PressKey(window, Qt::Key_Escape);
    });
    // "開啟(&O)": Chinese, with a Latin access key.
    ASSERT_FALSE(accept.isEmpty());
    EXPECT_EQ(accept.at(0).script(), QChar::Script_Han) << accept.toStdString();
}

}  // namespace
