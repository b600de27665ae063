// Dialogs made from the program's templates: the About box's layout, and the
// ends of DoModal that do not go through the user.

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "app/AboutDialog.h"
#include "platform/ui/qt/DialogWindow.h"
#include "res/DialogTemplates.h"
#include "tools/ModalDriver.h"

namespace {

TEST(DialogTest, AboutBoxIsLaidOutAsItsTemplate) {
    CAboutDialog about;
    std::vector<QRect> expected, actual;
    QString defaultButton;
    testing_modal::WhenModal<QDialog>([&](QDialog* window) {
        auto* dw = qobject_cast<uiqt::DialogWindow*>(window);
        ASSERT_NE(dw, nullptr);
        EXPECT_EQ(window->size(), dw->MapDialogRect(0, 0, 235, 55).size());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("關於 Quarnel"));
        for (const DialogItemTemplate& item : kAboutDialogItems) {
            QRect rect = dw->MapDialogRect(item.x, item.y, item.cx, item.cy);
            if (item.text.IsOrdinal()) {
                rect.setSize(QSize(32, 32));  // an icon static takes its icon's size
            }
            expected.push_back(rect);
        }
        const auto labels = window->findChildren<QLabel*>();
        for (QLabel* label : labels) {
            actual.push_back(label->geometry());
        }
        auto* ok = window->findChild<QPushButton*>();
        actual.push_back(ok->geometry());
        defaultButton = ok->isDefault() ? ok->text() : QString();
        ok->click();
    });
    EXPECT_EQ(about.DoModal(), IDOK);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(defaultButton, QStringLiteral("確定"));
}

TEST(DialogTest, MissingTemplateGivesMinusOne) {
    CDialog dialog(9999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

// A dialog that ends while it is being set up never runs its loop.
class EndsAtOnce : public CAboutDialog {
public:
    BOOL OnInitDialog() override {
        CAboutDialog::OnInitDialog();
        EndDialog(7);
        return TRUE;
    }
};

TEST(DialogTest, EndingInOnInitDialogReturnsWithoutWaiting) {
    EndsAtOnce dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dialog.DoModal(), 7);  // and can run again
}

}  // namespace
