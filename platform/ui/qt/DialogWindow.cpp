/*
 * Lays out a dialog from its template, in pixels scaled by the dialog's font, and turns what the
 * user does into messages for the object behind it. Create adds the controls in template order,
 * which also sets the tab order. Button clicks and Escape go out as WM_COMMAND, the close box and
 * the system menu's choice as WM_SYSCOMMAND. None of these ends the dialog by itself: the object
 * decides and calls EndModal. Painting goes out as WM_PAINT, with a flag raised while it is
 * handled.
 */
#include "platform/ui/qt/DialogWindow.h"

#include <QAbstractItemView>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include "platform/ui/ListWindow.h"
#include "platform/ui/qt/FontMatch.h"
#include "platform/ui/qt/WidgetHandles.h"

namespace uiqt {
namespace {

// Rounds to the nearest, halves away from zero: 7 * 6 / 4 is (42 + 2) / 4 = 11, and -7 gives -11.
// The product is 64 bits wide so that it can't overflow. The denominator must be positive.
int MulDiv(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>((product >= 0 ? product + half : product - half) / denominator);
}

// A static's text shows "&&" as "&" and drops a lone "&" (the access-key mark)
// unless the control asks for the text as it stands.
QString StaticText(LPCSTR text, DWORD style) {
    QString shown = ToQString(text);
    if ((style & SS_NOPREFIX) != 0) {
        return shown;
    }
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Skips the mark and takes the next character as it is: "&Name" gives "Name", "a&&b" gives
        // "a&b". A "&" at the very end has nothing to mark and stays.
        if (shown[i] == u'&' && i + 1 < shown.size()) {
            ++i;
        }
        out += shown[i];
    }
    return out;
}

}  // namespace

DialogWindow* DialogWindow::Create(const DialogTemplate& dialog, QWidget* owner) {
    auto* window = new DialogWindow(dialog, owner);
    for (const DialogItemTemplate& item : dialog.items) {
        if (!window->AddControl(item)) {
            // The controls made so far are the window's children and go with it.
            delete window;
            return nullptr;
        }
    }
    return window;
}

DialogWindow::DialogWindow(const DialogTemplate& dialog, QWidget* owner) : QDialog(owner) {
    // CustomizeWindowHint turns off Qt's default decorations, so the title and close box appear as
    // the template's style asks.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
    // WS_CAPTION is made of two bits, one of them the plain border's, so both must be set.
    if ((dialog.style & WS_CAPTION) == WS_CAPTION) {
        flags |= Qt::WindowTitleHint;
    }
    if ((dialog.style & WS_SYSMENU) != 0) {
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    setWindowFlags(flags);
    setWindowTitle(ToQString(dialog.caption));
    if ((dialog.style & DS_SETFONT) != 0) {
        setFont(TemplateFont(ToQString(dialog.typeface), dialog.pointSize,
                             dialog.extended ? dialog.weight : 0,
                             dialog.extended && dialog.italic != 0));
    }
    // Must follow setFont and come before the first MapDialogRect, which scales by these units.
    m_baseUnits = DialogBaseUnits(font());
    const QRect frame = MapDialogRect(dialog.x, dialog.y, dialog.cx, dialog.cy);
    setFixedSize(frame.size());
    move(frame.topLeft());
    // A shortcut rather than a key handler: a focused button would otherwise
    // take the space bar as its own press.
    auto* systemMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
    connect(systemMenuKey, &QShortcut::activated, this,
            [this] { ShowSystemMenu(mapToGlobal(QPoint(0, 0))); });
}

// A horizontal unit is a quarter of the base width, a vertical one an eighth of the base height.
// With a base of 6 by 13, x = 7 gives 10.5, rounded to 11, and cy = 14 gives 22.75, rounded to 23.
QRect DialogWindow::MapDialogRect(int x, int y, int cx, int cy) const {
    const int bx = m_baseUnits.width();
    const int by = m_baseUnits.height();
    return QRect(MulDiv(x, bx, 4), MulDiv(y, by, 8), MulDiv(cx, bx, 4), MulDiv(cy, by, 8));
}

bool DialogWindow::AddControl(const DialogItemTemplate& item) {
    const QRect rect = MapDialogRect(item.x, item.y, item.cx, item.cy);
    const LPCSTR text = item.text.IsOrdinal() ? "" : item.text.text;
    QWidget* control = nullptr;
    bool sizedByContent = false;
    // Class names compare without regard to case, as the platform's do.
    if (qstricmp(item.windowClass, WC_BUTTON) == 0) {
        auto* button = new QPushButton(ToQString(text), this);
        // Lets Enter press the button that has the focus, rather than the dialog's default one.
        button->setAutoDefault(true);
        button->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        const int id = item.id;
        connect(button, &QPushButton::clicked, this,
                [this, id, button] { SendCommand(id, button); });
        control = button;
    } else if (qstricmp(item.windowClass, WC_STATIC) == 0) {
        auto* label = new QLabel(this);
        if ((item.style & SS_TYPEMASK) == SS_ICON) {
            // An icon static takes the size of its icon, as on the original platform.
            const QImage image = ResourceIcon(item.text.ordinal);
            label->setPixmap(QPixmap::fromImage(image));
            label->setGeometry(QRect(rect.topLeft(), image.size()));
            sizedByContent = true;
        } else {
            label->setText(StaticText(text, item.style));
            // Keeps Qt from guessing that a text with tags in it is rich text.
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        }
        control = label;
    } else if (qstricmp(item.windowClass, WC_LISTVIEW) == 0) {
        // A RECT's right and bottom lie just past the area, while QRect::right() is the last pixel
        // inside: left 10 and width 50 need 60, not 59.
        const RECT bounds{rect.left(), rect.top(), rect.left() + rect.width(),
                          rect.top() + rect.height()};
        control = ToWidget(
            listwindow::Create(ToHwnd(this), item.style, bounds, static_cast<UINT>(item.id)));
    }
    if (control == nullptr) {
        return false;
    }
    // In a dialog, Tab moves between controls, not between a list's cells.
    if (auto* view = qobject_cast<QAbstractItemView*>(control)) {
        view->setTabKeyNavigation(false);
    }
    if (!sizedByContent) {
        control->setGeometry(rect);
    }
    // An id of -1 marks a control that is never looked up, so it gets none.
    if (item.id != -1) {
        SetCtrlId(control, item.id);
    }
    control->setVisible((item.style & WS_VISIBLE) != 0);
    if ((item.style & WS_TABSTOP) != 0) {
        control->setFocusPolicy(Qt::StrongFocus);
        // Each tab stop is chained behind the one before it; the first is kept for the modal
        // loop's opening focus.
        if (m_lastTabStop != nullptr) {
            QWidget::setTabOrder(m_lastTabStop, control);
        } else {
            m_firstTabStop = control;
        }
        m_lastTabStop = control;
    } else if (qobject_cast<QPushButton*>(control) != nullptr) {
        // Without WS_TABSTOP a button is left out of the Tab round but still takes the focus when
        // clicked.
        control->setFocusPolicy(Qt::ClickFocus);
    }
    return true;
}

void DialogWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The frame is known once the window is on the screen; centre it whole.
    if (!m_bCentred) {
        // Later showings leave the window where the user has moved it.
        m_bCentred = true;
        CentreOnOwner();
    }
}

// Centres on a visible owner's whole window, else on the screen's free area. With the owner at 100
// and 800 wide, a dialog 300 wide goes to 100 + 500 / 2 = 350.
void DialogWindow::CentreOnOwner() {
    QRect area;
    if (QWidget* owner = parentWidget(); owner != nullptr && owner->isVisible()) {
        area = owner->window()->frameGeometry();
    } else if (QScreen* screen =
                   this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (area.isValid()) {
        // move() places the frame, whose size includes the decorations.
        const QSize frame = frameGeometry().size();
        move(area.left() + (area.width() - frame.width()) / 2,
             area.top() + (area.height() - frame.height()) / 2);
    }
}

void DialogWindow::SendCommand(int id, QWidget* control) {
    SendToObject(this, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                 reinterpret_cast<LPARAM>(ToHwnd(control)));
}

// QDialog::reject is not called, so Escape leaves the window open until the object ends it. The
// command is sent even when no IDCANCEL button is found, with a null control.
void DialogWindow::reject() {
    QWidget* cancel = nullptr;
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (HasCtrlId(child) && GetCtrlId(child) == IDCANCEL) {
            cancel = child;
            break;
        }
    }
    SendCommand(IDCANCEL, cancel);
}

void DialogWindow::closeEvent(QCloseEvent* event) {
    // The close box is a system command; what it does is the object's choice.
    event->ignore();
    SendToObject(this, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
    // A right click on a control is not one on the dialog's own ground, so it opens no system
    // menu.
    if (childAt(event->pos()) != nullptr) {
        event->ignore();
        return;
    }
    ShowSystemMenu(event->globalPos());
}

void DialogWindow::ShowSystemMenu(const QPoint& globalPos) {
    if (!m_systemMenu) {
        return;
    }
    const UINT command = m_systemMenu(this, globalPos);
    if (command != 0) {
        SendToObject(this, WM_SYSCOMMAND, command, 0);
    }
}

void DialogWindow::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    // A CPaintDC made while WM_PAINT is handled looks at this flag to choose the real window. It
    // is raised after QDialog's own painting, so the object draws on top.
    m_bPainting = true;
    SendToObject(this, WM_PAINT);
    m_bPainting = false;
}

}  // namespace uiqt
