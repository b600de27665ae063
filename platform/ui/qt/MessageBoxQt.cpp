// CWnd::MessageBox over a QMessageBox.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>

#include "platform/ui/Wnd.h"
#include "platform/ui/qt/WindowLink.h"

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
    QWidget* owner = GetWidget();
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (nType & MB_ICONMASK) {
        case MB_ICONERROR:
            icon = QMessageBox::Critical;
            break;
        case MB_ICONWARNING:
            icon = QMessageBox::Warning;
            break;
        case MB_ICONINFORMATION:
            icon = QMessageBox::Information;
            break;
        default:
            break;
    }
    const QString caption = lpszCaption != nullptr ? uiqt::ToQString(lpszCaption)
                                                   : QApplication::applicationDisplayName();
    QMessageBox box(icon, caption, uiqt::ToQString(lpszText), QMessageBox::Ok, owner);
    // Plain text: a path may hold '<' and '&'.
    box.setTextFormat(Qt::PlainText);
    if (owner != nullptr) {
        box.setFont(owner->font());
    }
    // The Ming face draws "_" below its descent: room for it on the text's last line,
    // where a path's underscores would otherwise be cut off.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setContentsMargins(0, 0, 0, 3);
    }
    box.exec();
    return IDOK;
}
