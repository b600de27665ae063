// A log that a program changes while Browse reads it (one that writes without taking the
// lock): the window lists what it read, and a message box says that the log changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QMessageBox>
#include <atomic>

#include "DialogTesting.h"
#include "datalog/LogFormat.h"
#include "platform/os/Files.h"

namespace {

using namespace dialog_testing;

TEST_F(LogViewDialogTest, LogCutWhileBrowseReadsItIsListedAndToldOf) {
    const std::string path = UnorderedLog();
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        MessageBoxes boxes;
        std::atomic<bool> bCut{false};
        // Cut to one record and a part of the next as the read begins.
        os::SetFileFaultHook([&](os::FileOp op, LPCSTR) {
            if (op == os::FileOp::Read && !bCut.exchange(true)) {
                EXPECT_EQ(truncate(path.c_str(), kSummaryRecordSize + 5), 0);
            }
            return 0;
        });
        Browse(window, path);
        os::SetFileFaultHook(nullptr);
        ASSERT_TRUE(bCut);
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].icon, QMessageBox::Warning);
        EXPECT_PRED2(Contains, boxes.Texts()[0], (path + " 在讀取期間被改動了").c_str());
        EXPECT_PRED2(Contains, boxes.Texts()[0], "列出的是讀到的 1 筆記錄");
        EXPECT_EQ(ListRows(dialog.GetList()), Rows{kUnorderedRows[0]});
        PressKey(window, Qt::Key_Escape);
    });
}

}  // namespace
