// Browse of a large log in the window, as the user does it: the main dialog on
// Qt's offscreen platform, Enter on "瀏覽", the log's path typed into the real
// file dialog. Times the Browse from the file dialog's accept to the filled
// list and the new title, then a scroll to the last row and a click's sort of
// the "Date time" column, each with the repaint that shows it; ends with the
// peak resident memory.
//
//   bench-browse LOG        (make-bench-log LOG 1000000 writes a minute log)

#include <sys/resource.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <chrono>
#include <clocale>
#include <cstdio>

#include "app/LogViewDialog.h"
#include "datalog/LogListing.h"
#include "platform/ui/ResourceModule.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "tools/ModalDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Lets queued work (the view learning of new rows) run, then paints at once.
void Repaint(QTableView* view) {
    QApplication::processEvents();
    view->viewport()->repaint();
    view->horizontalHeader()->viewport()->repaint();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    AfxSetResourceHandle(&QuarnelResources());
    const QString log = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();

    int status = 1;
    CLogViewDialog dialog;
    testing_modal::WhenModal<QDialog>([&](QDialog* window) {
        auto* view = window->findChild<QTableView*>();
        Clock::time_point accepted;
        testing_modal::WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(log);
            accepted = Clock::now();
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &enter);
        Repaint(view);
        const double browse = Since(accepted);
        const int rows = dialog.GetList().GetItemCount();
        const int shown = view->model()->rowCount();
        const bool titled = window->windowTitle() == log;

        Clock::time_point start = Clock::now();
        view->scrollToBottom();
        Repaint(view);
        const double scroll = Since(start);

        start = Clock::now();
        testing_modal::ClickHeading(view, 1);
        Repaint(view);
        const double sort = Since(start);

        // The listing alone, into the same list, for comparison with the whole Browse.
        start = Clock::now();
        ListLogFile(dialog.GetPath(), dialog.GetList());
        QApplication::processEvents();
        const double listing = Since(start);

        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("rows                    %d (the view shows %d)\n", rows, shown);
        std::printf("browse to list and title %.3f s   (target at most 1.5 s)%s\n", browse,
                    titled ? "" : "   TITLE NOT SET");
        std::printf("  ListLogFile alone      %.3f s\n", listing);
        std::printf("scroll to the end        %.3f s\n", scroll);
        std::printf("sort by Date time        %.3f s\n", sort);
        std::printf("peak resident memory     %.1f MiB\n", usage.ru_maxrss / 1024.0);
        status = titled && rows > 0 && shown == rows && browse <= 1.5 ? 0 : 1;
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    return status;
}
