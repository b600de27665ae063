// The class library's windows over Qt: the window contract's widgets (WndContract.h), and
// what only Qt's side has.
#include "platform/ui/Wnd.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>

#include "platform/ui/qt/WindowLink.h"
#include "tests/ui/WndContract.h"
#include "tools/ModalDriver.h"

namespace wnd_contract {

HWND MakeWindow() {
    return uiqt::ToHwnd(new QWidget);
}

HWND MakeChild(HWND hParent, int nID) {
    auto* pChild = new QWidget(uiqt::ToWidget(hParent));
    uiqt::SetCtrlId(pChild, nID);
    return uiqt::ToHwnd(pChild);
}

void DestroyNative(HWND hWnd) {
    if (NativeExists(hWnd)) {
        delete uiqt::ToWidget(hWnd);
    }
}

bool NativeExists(HWND hWnd) {
    return ::IsWindow(hWnd) != FALSE;
}

LRESULT NotifyParent(HWND hChild, UINT nCode) {
    QWidget* pChild = uiqt::ToWidget(hChild);
    NMHDR hdr{hChild, static_cast<UINT_PTR>(uiqt::GetCtrlId(pChild)), nCode};
    return uiqt::SendToParent(pChild, WM_NOTIFY, hdr.idFrom, reinterpret_cast<LPARAM>(&hdr));
}

LRESULT Command(HWND hWnd, int nID, int nCode) {
    // A dialog's button sends its command to the window's object this way.
    return ::SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(nID, nCode), 0);
}

std::string NativeTitle(HWND hWnd) {
    return uiqt::ToWidget(hWnd)->windowTitle().toStdString();
}

}  // namespace wnd_contract

namespace {

// A path's underscores on a message's last line: the Ming face draws "_" below the line
// box of a line of Latin letters alone, where the label used to cut it off.
TEST(MessageBoxTest, UnderscoresOfTheLastLineAreDrawn) {
    QWidget owner;
    owner.setFont(QFont(QStringLiteral("AR PL UMing TW"), 9));
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(uiqt::ToHwnd(&owner)));
    int nDark = -1;
    testing_modal::WhenModal<QMessageBox>([&](QMessageBox* box) {
        if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            const QImage image = label->grab().toImage();
            nDark = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    nDark += qGray(image.pixel(x, y)) < 128;
                }
            }
        }
        box->accept();
    });
    wnd.MessageBox("________");
    wnd.Detach();
    EXPECT_GT(nDark, 8);
}

}  // namespace
