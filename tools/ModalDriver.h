// Drives the program's windows as a user would, for the tests, the screenshot
// tool and the benchmark: a caller arms an action, then runs the code that
// opens a modal window; the action runs inside its modal loop.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <functional>
#include <utility>

#include "platform/ui/qt/ListView.h"

namespace testing_modal {

// Runs `action` on the first modal widget of type W to show up, polling the
// event loop; gives up after a few seconds so a test fails instead of hanging.
template <class W>
void WhenModal(std::function<void(W*)> action, int attemptsLeft = 300) {
    QTimer::singleShot(10, [action = std::move(action), attemptsLeft]() mutable {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget()); w != nullptr) {
            action(w);
        } else if (attemptsLeft > 0) {
            WhenModal<W>(std::move(action), attemptsLeft - 1);
        } else if (QWidget* other = QApplication::activeModalWidget(); other != nullptr) {
            if (auto* dialog = qobject_cast<QDialog*>(other)) {
                dialog->reject();
            }
        }
    });
}

// Runs `action` on the first modal dialog to show up other than `shown`.
inline void WhenOtherModal(QWidget* shown, std::function<void(QDialog*)> action,
                           int attemptsLeft = 300) {
    QTimer::singleShot(10, [shown, action = std::move(action), attemptsLeft]() mutable {
        auto* w = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (w != nullptr && w != shown) {
            action(w);
        } else if (attemptsLeft > 0) {
            WhenOtherModal(shown, std::move(action), attemptsLeft - 1);
        }
    });
}

// Types `name` into the open file dialog's name field (in `directory` when
// given) and accepts, as the user would by typing and pressing Enter. A dialog
// that refuses the name is cancelled soon after, so the test goes on.
inline void ChooseFile(const QString& name, const QString& directory = QString()) {
    WhenModal<QFileDialog>([name, directory](QFileDialog* dialog) {
        if (!directory.isEmpty()) {
            dialog->setDirectory(directory);
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit == nullptr) {
            dialog->reject();
            return;
        }
        edit->setText(name);
        QMetaObject::invokeMethod(dialog, "accept");
        QTimer::singleShot(2000, dialog, [dialog] { dialog->reject(); });
    });
}

// A key pressed and released on the focused widget of `window` (or on the
// window itself), as the user would.
inline void PressKey(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = window->focusWidget() != nullptr ? window->focusWidget() : window;
    // Letters carry their text, which menus match against their access keys.
    const QString text =
        key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key)).toLower() : QString();
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// A left click on the heading of `column`, pressed and released.
inline void ClickHeading(uiqt::ListView* view, int column) {
    QHeaderView* header = view->Header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

inline void CancelFileDialog() {
    WhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
}

}  // namespace testing_modal
