// Copying more rows than a clipboard should hold: the window offers a file instead, and the
// clipboard keeps what it had whatever the user answers.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

#include "app/LogViewDialog.h"
#include "datalog/LogFormat.h"
#include "res/Resource.h"
#include "tests/app/DialogTesting.h"

namespace {

using namespace dialog_testing;

// Answers the next message box with `button`, keeping its text.
void WhenQuestion(QMessageBox::StandardButton button, std::string* pText) {
    WhenModal<QMessageBox>([button, pText](QMessageBox* box) {
        *pText = MessageText(box);
        if (QAbstractButton* pButton = box->button(button)) {
            pButton->click();
        } else {
            box->reject();
        }
    });
}

class CopyManyRowsTest : public LogViewDialogTest {
protected:
    // A sample log of n records, one a second.
    std::string SampleLog(int n) {
        std::string bytes(static_cast<size_t>(n) * kSampleRecordSize, '\0');
        for (int i = 0; i < n; ++i) {
            const SampleRecord record{1000000000 + i, static_cast<uint16_t>(i % 3),
                                      static_cast<float>(i % 1000) / 8.0f};
            EncodeSampleRecord(record,
                               reinterpret_cast<uint8_t*>(bytes.data()) + i * kSampleRecordSize);
        }
        return WriteFile("many_X.dat", bytes);
    }
};

TEST_F(CopyManyRowsTest, AboveAMillionRowsTheRowsGoToAFileOnlyWhenTheUserSaysSo) {
    constexpr int kRecords = 1000001;
    const std::string path = SampleLog(kRecords);
    const QString text = m_dir.filePath(QStringLiteral("rows.txt"));
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        PressKey(window, Qt::Key_A, Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        std::string question;
        WhenQuestion(QMessageBox::No, &question);
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
        EXPECT_TRUE(Contains(question, "1,000,001")) << question;
        EXPECT_TRUE(Contains(question, "MB")) << question;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));

        question.clear();
        WhenQuestion(QMessageBox::Yes, &question);
        ChooseFile(text);  // typed into the name field, as Browse's tests choose their logs
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
        EXPECT_FALSE(question.empty());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        PressKey(window, Qt::Key_Escape);
    });
    // A ".txt" file takes the clipboard's own text: the companion's listing.
    QProcess cli;
    cli.start(QStringLiteral(QUARNEL_CLI_PATH),
              {QStringLiteral("list"), QString::fromStdString(path)});
    ASSERT_TRUE(cli.waitForFinished(60000));
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == cli.readAllStandardOutput());
}

TEST_F(CopyManyRowsTest, AMillionRowsStillGoToTheClipboard) {
    const std::string path = SampleLog(1000000);
    CLogViewDialog dialog;
    RunModal(dialog, [&](QDialog* window) {
        Browse(window, path);
        PressKey(window, Qt::Key_A, Qt::ControlModifier);
        MessageBoxes boxes;
        dialog.SendMessage(WM_COMMAND, MAKEWPARAM(ID_EDIT_COPY, 0), 0);
        EXPECT_TRUE(boxes.Texts().empty());
        EXPECT_EQ(QGuiApplication::clipboard()->text().count(QLatin1Char('\n')), 1000001);
        PressKey(window, Qt::Key_Escape);
    });
}

}  // namespace
