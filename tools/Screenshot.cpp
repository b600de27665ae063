// Takes the README's pictures of the window: opens the main dialog, runs Browse
// on the given log through the real file dialog, and saves the window as PNG.
//
// usage: quarnel-screenshot [--size WxH] [--shown-path TEXT] [--chart WxH] [--select ROW]
//                           LOG.dat OUTPUT.png [COLUMN...]     (needs a display, e.g. xvfb-run)
// --size resizes the window before the picture; --shown-path shows TEXT as the title, so the
// picture names a neutral path rather than the build machine's. Each COLUMN is a click
// on that column's heading after the Browse, to show a sort. --select clicks that row of
// the list. --chart opens the chart (Ctrl+G) at that size, the cursor resting on the point of
// the selected row, and puts the list and the chart side by side in the picture.

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/LogViewDialog.h"
#include "chart/ChartLauncher.h"
#include "chart/qt/ChartWidget.h"
#include "chart/qt/ChartWindow.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resources.h"
#include "tools/ModalDriver.h"

namespace {

// Xvfb runs no window manager, so the window has no frame of its own; the
// picture gets a plain caption with the window's icon and title drawn above it.
QImage WithCaption(QWidget* window) {
    const QPixmap client = window->grab();
    const int border = 1;
    const int caption = window->fontMetrics().height() + 10;
    QImage image(client.width() + 2 * border, client.height() + caption + border,
                 QImage::Format_RGB32);
    image.fill(QColor(0x40, 0x40, 0x40));
    QPainter painter(&image);
    painter.fillRect(border, border, client.width(), caption - border, QColor(0x1F, 0x3A, 0x6E));
    const int iconSize = 16;
    painter.drawPixmap(border + 6, (caption - iconSize) / 2,
                       window->windowIcon().pixmap(iconSize, iconSize));
    painter.setPen(Qt::white);
    painter.setFont(window->font());
    painter.drawText(QRect(border + 28, border, client.width() - 60, caption - border),
                     Qt::AlignVCenter | Qt::AlignLeft, window->windowTitle());
    painter.drawText(QRect(client.width() - 24, border, 20, caption - border), Qt::AlignCenter,
                     QStringLiteral("×"));
    painter.drawPixmap(border, caption, client);
    return image;
}

// The windows' pictures in a row, tops aligned, on the desktop's grey.
QImage SideBySide(const std::vector<QImage>& pictures) {
    const int gap = 12;
    int width = gap;
    int height = 0;
    for (const QImage& picture : pictures) {
        width += picture.width() + gap;
        height = std::max(height, picture.height());
    }
    QImage image(width, height + 2 * gap, QImage::Format_RGB32);
    image.fill(QColor(0xD8, 0xDB, 0xDF));
    QPainter painter(&image);
    int x = gap;
    for (const QImage& picture : pictures) {
        painter.drawImage(x, gap, picture);
        x += picture.width() + gap;
    }
    return image;
}

ChartWindow* OpenChart() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* chart = qobject_cast<ChartWindow*>(w); chart && chart->isVisible()) {
            return chart;
        }
    }
    return nullptr;
}

// A left click in the middle of a row of the list, pressed and released.
void ClickRow(uiqt::ListView* view, int row) {
    const QPoint at = view->visualRect(view->model()->index(row, 1)).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    AfxSetResourceHandle(&QuarnelResources());
    AfxLoadStockTranslations();
    QSize size;
    QSize chartSize;
    QString title;
    int select = -1;
    int first = 1;
    for (; first + 1 < argc && argv[first][0] == '-'; first += 2) {
        const QString value = QString::fromLocal8Bit(argv[first + 1]);
        if (std::strcmp(argv[first], "--size") == 0) {
            const QStringList parts = value.split(QLatin1Char('x'));
            size = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        } else if (std::strcmp(argv[first], "--shown-path") == 0) {
            title = value;
        } else if (std::strcmp(argv[first], "--chart") == 0) {
            const QStringList parts = value.split(QLatin1Char('x'));
            chartSize = parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
        } else if (std::strcmp(argv[first], "--select") == 0) {
            select = value.toInt();
        } else {
            break;
        }
    }
    if (argc - first < 2) {
        std::fprintf(stderr,
                     "usage: %s [--size WxH] [--shown-path TEXT] [--chart WxH] [--select ROW] "
                     "LOG.dat OUTPUT.png [COLUMN...]\n",
                     argv[0]);
        return 2;
    }
    const QString log = QFileInfo(QString::fromLocal8Bit(argv[first])).absoluteFilePath();
    const QString output = QString::fromLocal8Bit(argv[first + 1]);
    std::vector<int> clicks;
    for (int i = first + 2; i < argc; ++i) {
        clicks.push_back(std::atoi(argv[i]));
    }

    bool saved = false;
    CLogViewDialog dialog;
    testing_modal::WhenModal<QDialog>([&](QDialog* window) {
        testing_modal::WhenModal<QFileDialog>([log](QFileDialog* chooser) {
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
        QTimer::singleShot(1000, window, [&dialog, window, clicks, size, title, select, chartSize] {
            if (size.isValid()) {
                window->resize(size);
            }
            if (!title.isEmpty()) {
                window->setWindowTitle(title);
            }
            auto* view = window->findChild<uiqt::ListView*>();
            if (view) {
                for (int column : clicks) {
                    testing_modal::ClickHeading(view, column);
                }
            }
            if (chartSize.isValid()) {
                testing_modal::PressKey(window, Qt::Key_G, Qt::ControlModifier);
                if (ChartWindow* chart = OpenChart()) {
                    chart->resize(chartSize);
                    if (!title.isEmpty()) {
                        chart->setWindowTitle(title + QString::fromUtf8(" - 圖表"));
                    }
                }
            }
            if (view && select >= 0) {
                ClickRow(view, select);
                // The list points the chart at its current row; said again here, so that the
                // picture shows it whichever way the list does.
                ShowRecordInLogChart(&dialog, dialog.GetList().RecordOfRow(select));
                if (ChartWindow* chart = OpenChart()) {
                    ChartWidget* plot = chart->widget();
                    const std::optional<size_t> shown = plot->chart().highlight();
                    const std::optional<ChartPoint> point =
                        shown ? plot->chart().pointOf(*shown) : std::nullopt;
                    if (point) {
                        const QPoint at(static_cast<int>(point->x), static_cast<int>(point->y));
                        QMouseEvent move(QEvent::MouseMove, at, plot->mapToGlobal(at), Qt::NoButton,
                                         Qt::NoButton, Qt::NoModifier);
                        QApplication::sendEvent(plot, &move);
                    }
                }
            }
        });
        QTimer::singleShot(1500, window, [&saved, window, output, chartSize] {
            ChartWindow* chart = chartSize.isValid() ? OpenChart() : nullptr;
            saved = (chart ? SideBySide({WithCaption(window), WithCaption(chart)})
                           : WithCaption(window))
                        .save(output, "PNG");
            window->close();
        });
    });
    dialog.DoModal();
    return saved ? 0 : 1;
}
