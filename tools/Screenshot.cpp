// Takes the README's picture of the window: opens the main dialog, runs Browse
// on the given log through the real file dialog, and saves the window as PNG.
//
// usage: quarnel-screenshot LOG.dat OUTPUT.png   (needs a display, e.g. xvfb-run)

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <clocale>
#include <cstdio>

#include "app/LogViewDialog.h"
#include "platform/ui/ResourceModule.h"
#include "res/Resources.h"

namespace {

template <class W, class F>
void WhenModal(F action, int attemptsLeft = 500) {
    QTimer::singleShot(20, [action, attemptsLeft] {
        if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
            action(w);
        } else if (attemptsLeft > 0) {
            WhenModal<W>(action, attemptsLeft - 1);
        } else {
            QApplication::exit(1);
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s LOG.dat OUTPUT.png\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    AfxSetResourceHandle(&QuarnelResources());
    const QString log = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[2]);

    bool saved = false;
    CLogViewDialog dialog;
    WhenModal<QDialog>([&](QDialog* window) {
        WhenModal<QFileDialog>([log](QFileDialog* chooser) {
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(log);
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QMetaObject::invokeMethod(
            window,
            [window] {
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(window, &enter);
            },
            Qt::QueuedConnection);
        // Once Browse has listed the log, the picture; then the dialog ends.
        QTimer::singleShot(1500, window, [&saved, window, output] {
            saved = window->grab().save(output, "PNG");
            window->close();
        });
    });
    dialog.DoModal();
    return saved ? 0 : 1;
}
