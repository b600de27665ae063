// What the main dialog's tests share: running it modally with steps inside, reading its
// controls and rows, writing logs, and answering the message boxes it shows.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/LogViewDialog.h"
#include "datalog/LogFormat.h"
#include "tests/app/UnorderedRows.h"
#include "tools/ModalDriver.h"

namespace dialog_testing {

using testing_modal::ChooseFile;
using testing_modal::ClickHeading;
using testing_modal::PressKey;
using testing_modal::WhenModal;
using Rows = std::vector<std::vector<std::string>>;

// Runs `dialog` modally and `steps` inside its modal loop; a dialog the steps
// leave open is ended with -2 so the test fails instead of hanging.
inline INT_PTR RunModal(CDialog& dialog, const std::function<void(QDialog*)>& steps) {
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

inline Rows ListRows(CListCtrl& list) {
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

inline std::string Title(QWidget* window) {
    return window->windowTitle().toStdString();
}

inline SummaryRecord Minute(int32_t time, uint16_t status, float last, float max, float min,
                            float avg) {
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
        // A window manager gives the activation back once the file dialog is gone; the
        // offscreen platform leaves no window active, and shortcuts want an active one.
        window->activateWindow();
        QApplication::processEvents();
    }

    QTemporaryDir m_dir;
};

// What a message box says, as its reader sees it: its text is laid out as rich text (for
// the line height), with the message's own line breaks.
inline std::string MessageText(const QMessageBox* box) {
    return QTextDocumentFragment::fromHtml(box->text())
        .toPlainText()
        .replace(QChar::LineSeparator, QLatin1Char('\n'))
        .toStdString();
}

// Answers every message box that shows up while it lives (its OK), keeping what each
// said; so a test sees both the boxes it expects and any it does not.
class MessageBoxes {
public:
    struct Box {
        std::string text, title;
        QMessageBox::Icon icon;
        QWidget* owner;
    };

    MessageBoxes() {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_boxes.push_back({MessageText(box), box->windowTitle().toStdString(), box->icon(),
                                   box->parentWidget()});
                box->accept();
            }
        });
        m_timer.start();
    }
    const std::vector<Box>& Boxes() const { return m_boxes; }
    // Each box's text, in order.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const Box& box : m_boxes) {
            texts.push_back(box.text);
        }
        return texts;
    }
    void Clear() { m_boxes.clear(); }

private:
    QTimer m_timer;
    std::vector<Box> m_boxes;
};

inline bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace dialog_testing
