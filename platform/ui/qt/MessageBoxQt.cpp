// CWnd::MessageBox over a QMessageBox.
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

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
    // The Ming face draws "_" below the line box of a line of Latin letters alone, and the
    // text's last line is cut at its box: a path's underscores would vanish. The text goes
    // in as rich text only to give every line room for them; it is escaped, so a path's
    // '<' and '&' stay themselves.
    const QString text = uiqt::ToQString(lpszText).toHtmlEscaped().replace(QLatin1Char('\n'),
                                                                           QStringLiteral("<br>"));
    const bool bYesNo = (nType & MB_TYPEMASK) == MB_YESNO;
    QMessageBox box(icon, caption,
                    QStringLiteral("<div style=\"line-height:120%; white-space:pre-wrap\">") +
                        text + QStringLiteral("</div>"),
                    bYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::RichText);
    // Nothing to minimise or maximise in a message: its close box alone.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    if (owner != nullptr) {
        box.setFont(owner->font());
    }
    if (bYesNo) {
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        // Its own words: the box's buttons follow the window's language, not the system's.
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    }
    const int nButton = box.exec();
    if (bYesNo) {
        return nButton == QMessageBox::Yes ? IDYES : IDNO;
    }
    return IDOK;
}
