/*
 * Adds behaviour to existing windows from outside, without subclassing them. Resizing, file drops
 * and context menus each rest on a helper QObject that is made a child of the widget, filters its
 * events and is deleted with it. The functions that extend a window look up its widget first and
 * return FALSE when it has none. SetContextMenu has to run before SetContextMenuCheck, because the
 * check is stored in the helper that the first one makes. The rest do their work at once: a modal
 * text prompt, texts handed on to a ListView, and the clipboard.
 */
#include "platform/ui/WindowAdditions.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "platform/ui/qt/ListView.h"
#include "platform/ui/qt/WindowLink.h"

namespace uiqt {
namespace {

// Moves the anchored controls as the window's size changes, from their first places.
class AnchorLayout final : public QObject {
public:
    // The window's size and the controls' places at this moment are the base for every later move,
    // so the controls must already be laid out. An anchor whose identifier matches no control is
    // skipped.
    AnchorLayout(QWidget* pWindow, std::span<const ControlAnchor> anchors)
        : QObject(pWindow), m_firstSize(pWindow->size()) {
        for (const ControlAnchor& anchor : anchors) {
            if (QWidget* pControl = ToWidget(::GetDlgItem(ToHwnd(pWindow), anchor.nID))) {
                m_controls.push_back({pControl, pControl->geometry(), anchor.nEdges});
            }
        }
        pWindow->installEventFilter(this);
    }

protected:
    // Only watches: the resize goes on to the window as usual.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Resize) {
            const QSize size = static_cast<QResizeEvent*>(pEvent)->size();
            Place(size.width() - m_firstSize.width(), size.height() - m_firstSize.height());
        }
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    struct Control {
        // Turns null when the control is deleted before the window, and Place then passes over it.
        QPointer<QWidget> pWidget;
        QRect firstRect;
        UINT nEdges;
    };

    // Works on one axis. With both edges anchored the control grows, with the far edge alone it
    // moves, otherwise it stays. For pos 10, length 100 and delta 50: both edges give length 150,
    // the far edge alone gives pos 60.
    static void Stretch(int delta, bool bNear, bool bFar, int& pos, int& length) {
        if (bNear && bFar) {
            length += delta;
        } else if (bFar) {
            pos += delta;
        }
    }

    // dx and dy are the whole change since the first size, so they are added to the first
    // rectangle and not to the current one. A window widened by 50 and then by 10 more arrives
    // here with 50 and then 60; added to current places, that would move a right-anchored control
    // by 110.
    void Place(int dx, int dy) {
        for (const Control& c : m_controls) {
            if (c.pWidget == nullptr) {
                continue;
            }
            int x = c.firstRect.x(), y = c.firstRect.y();
            int cx = c.firstRect.width(), cy = c.firstRect.height();
            Stretch(dx, c.nEdges & ANCHOR_LEFT, c.nEdges & ANCHOR_RIGHT, x, cx);
            Stretch(dy, c.nEdges & ANCHOR_TOP, c.nEdges & ANCHOR_BOTTOM, y, cy);
            c.pWidget->setGeometry(x, y, cx, cy);
        }
    }

    QSize m_firstSize;
    std::vector<Control> m_controls;
};

// Hands the first local file of a drop to the callback.
class DropTarget final : public QObject {
public:
    DropTarget(QWidget* pWindow, std::function<void(const CString&)> onDrop)
        : QObject(pWindow), m_onDrop(std::move(onDrop)) {
        pWindow->setAcceptDrops(true);
        pWindow->installEventFilter(this);
    }

    // Passes over links that are not local files: a web link followed by /tmp/a.log gives
    // /tmp/a.log. An empty result means there is nothing to take, and the callers refuse the drag
    // or drop.
    static QString FirstLocalFile(const QMimeData* pData) {
        if (pData == nullptr) {
            return {};
        }
        for (const QUrl& url : pData->urls()) {
            if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
                return url.toLocalFile();
            }
        }
        return {};
    }

protected:
    // Drag and drop events end here, taken or refused, so the window's own handlers do not see
    // them. DragEnter can share the DragMove cast because QDragEnterEvent derives from
    // QDragMoveEvent.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        switch (pEvent->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove: {
                auto* pDrag = static_cast<QDragMoveEvent*>(pEvent);
                if (!FirstLocalFile(pDrag->mimeData()).isEmpty()) {
                    pDrag->acceptProposedAction();
                } else {
                    pDrag->ignore();
                }
                return true;
            }
            case QEvent::Drop: {
                auto* pDrop = static_cast<QDropEvent*>(pEvent);
                const QString path = FirstLocalFile(pDrop->mimeData());
                if (path.isEmpty()) {
                    pDrop->ignore();
                    return true;
                }
                pDrop->acceptProposedAction();
                // The file manager waits for the drop to end; list the file after that.
                const QByteArray bytes = QFile::encodeName(path);
                // The bytes are copied into the call because the event and its data are gone by
                // the time it runs. With this object as the context, Qt drops the call if the
                // window is deleted first.
                QMetaObject::invokeMethod(
                    this, [this, bytes] { m_onDrop(CString(bytes.constData(), bytes.size())); },
                    Qt::QueuedConnection);
                return true;
            }
            default:
                return QObject::eventFilter(pWatched, pEvent);
        }
    }

private:
    std::function<void(const CString&)> m_onDrop;
};

// The control's context menu, from the mouse or the keyboard, over the control's actions.
class ContextMenu final : public QObject {
public:
    // In a scroll area the mouse events go to the viewport, not to the area itself, so both are
    // filtered. The Shift+F10 shortcut also works while a child of the control has the focus.
    explicit ContextMenu(QWidget* pControl) : QObject(pControl), m_pControl(pControl) {
        pControl->installEventFilter(this);
        if (auto* pArea = qobject_cast<QAbstractScrollArea*>(pControl)) {
            pArea->viewport()->installEventFilter(this);
        }
        auto* pKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), pControl);
        pKey->setContext(Qt::WidgetWithChildrenShortcut);
        connect(pKey, &QShortcut::activated, this, [this] { Show(KeyboardPosition()); });
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() != QEvent::ContextMenu) {
            return QObject::eventFilter(pWatched, pEvent);
        }
        auto* pMenuEvent = static_cast<QContextMenuEvent*>(pEvent);
        Show(pMenuEvent->reason() == QContextMenuEvent::Mouse ? pMenuEvent->globalPos()
                                                              : KeyboardPosition());
        // Both the accept and the true result are needed: otherwise Qt would pass the event from
        // the viewport up to the control, whose filter would show the menu a second time.
        pMenuEvent->accept();
        return true;
    }

private:
    // Below the current row, as a report list places it; else the control's corner.
    QPoint KeyboardPosition() const {
        if (auto* pView = qobject_cast<QAbstractItemView*>(m_pControl)) {
            const QRect cell = pView->visualRect(pView->currentIndex());
            // With no current index the rectangle is invalid, and with the row scrolled out of
            // view it misses the viewport; both cases use the viewport's corner.
            if (cell.isValid() && pView->viewport()->rect().intersects(cell)) {
                return pView->viewport()->mapToGlobal(QPoint(cell.left(), cell.bottom()));
            }
            return pView->viewport()->mapToGlobal(QPoint(0, 0));
        }
        return m_pControl->mapToGlobal(QPoint(0, 0));
    }

    // Blocks until the menu closes. The menu shows the control's own actions, not copies, so
    // whatever is changed on them here has to be undone before returning.
    void Show(const QPoint& globalPos) {
        QMenu menu(m_pControl);
        menu.setFont(m_pControl->window()->font());
        menu.addActions(m_pControl->actions());
        // Greyed only while the menu shows: a shortcut reaches its command, which looks for
        // itself whether it can act.
        struct Greyed {
            QList<QAction*> actions;
            // Runs however Show is left, after exec has returned, so the shortcuts of greyed
            // commands work again.
            ~Greyed() {
                for (QAction* pAction : actions) {
                    pAction->setEnabled(true);
                }
            }
        } greyed;
        if (m_canRun) {
            for (QAction* pAction : m_pControl->actions()) {
                const UINT nID = pAction->data().toUInt();
                // Separators and headings carry no data and read as 0. They are left out of the
                // check, so a heading is not enabled by the clean-up afterwards.
                if (nID != 0 && !m_canRun(nID)) {
                    pAction->setEnabled(false);
                    greyed.actions.push_back(pAction);
                }
            }
        }
        menu.exec(globalPos);
    }

    QWidget* m_pControl;

public:
    // Asked afresh each time the menu shows; while it is empty, no command is greyed.
    std::function<bool(UINT nID)> m_canRun;
};

}  // namespace
}  // namespace uiqt

// The present size becomes the minimum, so the anchored controls do not shrink below their first
// layout; the old maximum, which may have fixed the size, is lifted.
BOOL EnableDialogResizing(CWnd& dialog, std::span<const ControlAnchor> anchors) {
    QWidget* pWindow = dialog.GetWidget();
    if (pWindow == nullptr) {
        return FALSE;
    }
    pWindow->setMinimumSize(pWindow->size());
    pWindow->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    Qt::WindowFlags flags = pWindow->windowFlags() | Qt::WindowMaximizeButtonHint;
    // Window managers may offer no maximising for a dialog-type window; a dialog without
    // an owner is the program's main window, and is typed as one.
    if (pWindow->parentWidget() == nullptr) {
        // Qt::Dialog contains the Qt::Window bit, so the type bits must be cleared first; adding
        // Qt::Window alone would leave the window a dialog.
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Window;
    }
    // Qt hides a visible window when its flags change, so this belongs before the window is first
    // shown.
    pWindow->setWindowFlags(flags);
    new uiqt::AnchorLayout(pWindow, anchors);
    return TRUE;
}

// An empty callback is refused here, because calling it at the drop would throw.
BOOL AcceptFileDrops(CWnd& window, std::function<void(const CString&)> onDrop) {
    QWidget* pWindow = window.GetWidget();
    if (pWindow == nullptr || !onDrop) {
        return FALSE;
    }
    new uiqt::DropTarget(pWindow, std::move(onDrop));
    return TRUE;
}

// An item with identifier 0 and no text is a separator, one with 0 and a text is a disabled
// heading, and any other is a command. Every action already on the control is deleted first,
// whoever added it.
BOOL SetContextMenu(CWnd& control, const std::vector<ContextMenuItem>& items) {
    QWidget* pControl = control.GetWidget();
    if (pControl == nullptr) {
        return FALSE;
    }
    // The loop walks its own copy of the list, so removing actions does not disturb it.
    for (QAction* pAction : pControl->actions()) {
        pControl->removeAction(pAction);
        delete pAction;
    }
    const HWND hControl = uiqt::ToHwnd(pControl);
    for (const ContextMenuItem& item : items) {
        auto* pAction = new QAction(pControl);
        if (item.nID == 0 && item.strText.IsEmpty()) {
            pAction->setSeparator(true);
        } else if (item.nID == 0) {
            pAction->setText(uiqt::ToQString(item.strText));
            pAction->setEnabled(false);  // a heading over the items below it
        } else {
            pAction->setText(uiqt::ToQString(item.strText));
            if (item.pszShortcut != nullptr && *item.pszShortcut != '\0') {
                pAction->setShortcut(QKeySequence(QString::fromLatin1(item.pszShortcut)));
                // The keys work wherever the focus is in the window, without the menu being open.
                pAction->setShortcutContext(Qt::WindowShortcut);
                pAction->setShortcutVisibleInContextMenu(true);
            }
            const UINT nID = item.nID;
            pAction->setData(nID);
            // Keeps the handle and looks the object up when triggered, so a control that has lost
            // its object by then sends nothing.
            QObject::connect(pAction, &QAction::triggered, pControl, [hControl, nID] {
                if (CWnd* pControlWnd = CWnd::FromHandlePermanent(hControl)) {
                    if (CWnd* pParent = pControlWnd->GetParent()) {
                        // Sent in the form of a menu command: the high word and lParam are 0. The
                        // identifier has to fit 16 bits; 70000 would arrive as 4464.
                        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nID), 0), 0);
                    }
                }
            });
        }
        pControl->addAction(pAction);
    }
    // The menu is made once; a later call only replaces its items.
    if (!pControl->property("quarnelContextMenu").toBool()) {
        pControl->setProperty("quarnelContextMenu", true);
        new uiqt::ContextMenu(pControl);
    }
    return TRUE;
}

// The check replaces any earlier one and stays through later SetContextMenu calls, which keep the
// same helper. An empty function removes it.
BOOL SetContextMenuCheck(CWnd& control, std::function<bool(UINT nID)> canRun) {
    QWidget* pControl = control.GetWidget();
    if (pControl == nullptr) {
        return FALSE;
    }
    // The menu has no meta-object of its own for findChild to tell it by.
    for (QObject* pChild : pControl->children()) {
        if (auto* pMenu = dynamic_cast<uiqt::ContextMenu*>(pChild)) {
            pMenu->m_canRun = std::move(canRun);
            return TRUE;
        }
    }
    return FALSE;  // SetContextMenu first
}

// Blocks until the box closes. strText and nChoice go in as the starting values and are changed
// only on OK; with no choices there is no combo box and nChoice is left alone.
BOOL AskForText(CWnd& owner, const CString& strTitle, const CString& strPrompt, CString& strText,
                const std::vector<CString>& choices, int& nChoice) {
    QDialog box(owner.GetWidget());
    // A prompt has nothing to minimise or maximise: its close box alone, as a message's.
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                       Qt::WindowCloseButtonHint);
    box.setWindowTitle(uiqt::ToQString(strTitle));
    auto* pLayout = new QVBoxLayout(&box);
    const QString prompt = uiqt::ToQString(strPrompt);
    auto* pPrompt = new QLabel(prompt, &box);
    // Qt wraps Chinese between any two characters, parting words such as 欄位: the prompt
    // stands on one line, the box as wide as it, unless the screen is too narrow for that.
    const QScreen* pScreen = box.screen();
    // Four fifths of the usable width: 1920 pixels give 1536, and only a wider prompt wraps.
    // Without a screen the room is 0 and the prompt does not wrap.
    const int nRoom = pScreen != nullptr ? pScreen->availableGeometry().width() * 4 / 5 : 0;
    pPrompt->setWordWrap(nRoom > 0 && pPrompt->sizeHint().width() > nRoom);
    pLayout->addWidget(pPrompt);
    auto* pEdit = new QLineEdit(uiqt::ToQString(strText), &box);
    pEdit->selectAll();
    pLayout->addWidget(pEdit);
    QComboBox* pChoices = nullptr;
    if (!choices.empty()) {
        pChoices = new QComboBox(&box);
        for (const CString& choice : choices) {
            pChoices->addItem(uiqt::ToQString(choice));
        }
        // Brings a stale index into range: with three choices, 7 becomes 2 and -1 becomes 0.
        pChoices->setCurrentIndex(std::clamp(nChoice, 0, static_cast<int>(choices.size()) - 1));
        pLayout->addWidget(pChoices);
    }
    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    QObject::connect(pButtons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(pButtons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    pLayout->addWidget(pButtons);
    box.setMinimumWidth(box.fontMetrics().averageCharWidth() * 48);
    pEdit->setFocus();
    if (box.exec() != QDialog::Accepted) {
        return FALSE;
    }
    strText = CString(pEdit->text().toUtf8().constData());
    if (pChoices != nullptr) {
        nChoice = pChoices->currentIndex();
    }
    return TRUE;
}

// The cast gives null both for a window without a widget and for one that is not a ListView, so
// either returns FALSE; the two functions below work alike.
BOOL SetListFooter(CWnd& list, const CString& strText) {
    auto* pList = qobject_cast<uiqt::ListView*>(list.GetWidget());
    if (pList == nullptr) {
        return FALSE;
    }
    pList->SetFooter(uiqt::ToQString(strText));
    return TRUE;
}

BOOL SetListFooterLegend(CWnd& list, const std::vector<ShadeLegendItem>& items) {
    auto* pList = qobject_cast<uiqt::ListView*>(list.GetWidget());
    if (pList == nullptr) {
        return FALSE;
    }
    std::vector<uiqt::ListView::LegendItem> legend;
    for (const ShadeLegendItem& item : items) {
        legend.push_back({item.shade, uiqt::ToQString(item.strText)});
    }
    pList->SetFooterLegend(std::move(legend));
    return TRUE;
}

BOOL SetListEmptyHint(CWnd& list, const CString& strText) {
    auto* pList = qobject_cast<uiqt::ListView*>(list.GetWidget());
    if (pList == nullptr) {
        return FALSE;
    }
    pList->SetEmptyHint(uiqt::ToQString(strText));
    return TRUE;
}

BOOL SetClipboardText(std::string_view text) {
    QClipboard* pClipboard = QGuiApplication::clipboard();
    if (pClipboard == nullptr) {
        return FALSE;
    }
    // The bytes as they are (UTF-8): no second copy of a large text as UTF-16. Plain
    // "text/plain" is what the X11 clipboard offers as UTF8_STRING, STRING and TEXT, the
    // targets terminals and older programs ask for; both share one buffer.
    auto* pData = new QMimeData;
    // Copies the text by its length, so the caller's buffer may go after the call and zero bytes
    // inside it are kept.
    const QByteArray bytes(text.data(), static_cast<qsizetype>(text.size()));
    pData->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
    pData->setData(QStringLiteral("text/plain"), bytes);
    // The clipboard takes ownership of the data, so it is not deleted here.
    pClipboard->setMimeData(pData);
    return TRUE;
}
