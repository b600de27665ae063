/*
 * Puts a chart widget in a window of its own and connects it with files, dialogs, the clipboard
 * and a context menu. showTable makes a series of a table and gives it to the widget's chart; load
 * reads the log first and then goes the same way. The chart holds the series and, through it, the
 * table, so the window itself stores just the path, from which the title and the proposed names
 * come. The menu's save and export actions ask for a file name, run the public methods and show a
 * message box on failure.
 */
#include "chart/qt/ChartWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>
#include <cerrno>
#ifdef QUARNEL_CHART_SVG
#include <QSvgGenerator>
#endif

#include "chart/ChartExport.h"
#include "chart/qt/ChartWidget.h"
#include "datalog/OutputBuffer.h"

namespace {

constexpr QSize kInitialSize(1000, 620);

// The wait cursor for as long as it lives: ordering and scanning ten million records takes
// a moment.
class BusyCursor {
public:
    // Qt keeps override cursors on a stack, so the one in load and the one in showTable can nest:
    // each destructor takes off one level, and the normal cursor returns after the outer one.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

#ifdef QUARNEL_CHART_SVG
// The picture as SVG into device; false when nothing could be drawn.
bool renderSvg(const ChartWidget& widget, const QString& title, QIODevice& device) {
    const LogChart& chart = widget.chart();
    const QSize size(chart.width(), chart.pictureHeight());
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    // In the widget's resolution, so that texts take the room the layout measured.
    svg.setResolution(widget.logicalDpiX());
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    svg.setTitle(title);
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    // An SVG has no background of its own; without this the picture would be transparent where the
    // chart draws nothing.
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    widget.paintPicture(painter, title);
    // end() makes the generator finish its output, so the size is looked at after it.
    return painter.end() && device.size() > 0;
}
#endif

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_widget(new ChartWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_widget);
    resize(kInitialSize);
    setFocusProxy(m_widget);
    connect(m_widget, &ChartWidget::recordClicked, this, &ChartWindow::recordClicked);
    connect(m_widget, &QWidget::customContextMenuRequested, this, &ChartWindow::showContextMenu);
}

bool ChartWindow::showTable(std::shared_ptr<const LogTable> table, const QString& path) {
    // Tables are compared by pointer, not by content: the same log read again is a new table and
    // gets a new series. A null table never takes the shortcut, even when nothing is shown yet.
    if (!table || table != this->table()) {
        std::shared_ptr<const LogSeries> series;
        {
            const BusyCursor busy;
            series = LogSeries::make(std::move(table));
        }
        // Returning before setSeries and setPath is what leaves the earlier chart and title in
        // place.
        if (!series) {
            return false;
        }
        m_widget->chart().setSeries(std::move(series));
        m_widget->updateIfChanged();
    }
    setPath(path);
    return true;
}

LogOpen ChartWindow::load(const QString& path) {
    const BusyCursor busy;
    const LogTable::Opened opened = LogTable::Open(path.toLocal8Bit().constData());
    // Starts as what Open reported, so a failed open is returned unchanged. It is overwritten only
    // when the log was read but its chart could not be made, and the record count then goes back
    // to 0.
    LogOpen result = opened;
    if (opened.pTable && !showTable(opened.pTable, path)) {
        result.status = LogOpenStatus::NoMemory;
        result.nError = ENOMEM;
        result.nRecords = 0;
    }
    return result;
}

std::shared_ptr<const LogTable> ChartWindow::table() const {
    const LogSeries* series = m_widget->chart().series();
    return series ? series->table() : nullptr;
}

void ChartWindow::setPath(const QString& path) {
    m_path = path;
    setWindowTitle(QStringLiteral("%1 - %2").arg(path, text(charttext::kWindowTitleSuffix)));
}

void ChartWindow::showRecord(qint64 fileIndex) {
    LogChart& chart = m_widget->chart();
    const LogSeries* series = chart.series();
    // The range is checked in 64 bits, before the cast: 4294967296 would become 0 in 32 bits and
    // highlight the table's first record. The series has its own order, hence positionOf.
    if (series && fileIndex >= 0 && static_cast<uint64_t>(fileIndex) < series->size()) {
        chart.showRecord(series->positionOf(static_cast<uint32_t>(fileIndex)));
        m_widget->updateIfChanged();
    }
}

QString ChartWindow::pictureTitle() const {
    const QByteArray path = m_path.toUtf8();
    return QString::fromStdString(
        m_widget->chart().pictureTitle(std::string_view(path.constData(), path.size())));
}

QImage ChartWindow::picture() const {
    return m_widget->picture(pictureTitle());
}

bool ChartWindow::saveImage(const QString& fileName) {
    // Made in memory, then written as the exports are: aside, and over the chosen name only
    // when whole, so that a failed save leaves an earlier picture as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool made = false;
#ifdef QUARNEL_CHART_SVG
    // The name alone decides the format, in either case of letters: "a.SVG" gives an SVG, and a
    // name with another suffix gets PNG data.
    if (fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        made = renderSvg(*m_widget, pictureTitle(), buffer);
    } else
#endif
    {
        const QImage image = picture();
        made = !image.isNull() && image.save(&buffer, "PNG");
    }
    // When no picture was made, && stops before WriteFileWhole, and a file already under that name
    // is not touched. WriteFileWhole reports success as 0.
    return made && WriteFileWhole(fileName.toUtf8().constData(), [&bytes](OutputBuffer& out) {
                       out.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
                       return 0;
                   }) == 0;
}

void ChartWindow::copyImage() {
    QApplication::clipboard()->setImage(picture());
}

int ChartWindow::exportVisibleCsv(const QString& fileName) {
    const LogChart& chart = m_widget->chart();
    if (!chart.series()) {
        return EINVAL;
    }
    const auto [first, end] = chart.visibleRecords();
    return exportRecordsCsv(*chart.series(), first, end, fileName.toUtf8().constData());
}

QString ChartWindow::proposedPictureName(const QString& suffix) const {
    // The leading :: picks the free function of the same name; without it the lookup would stop at
    // this member, which takes other arguments.
    return QString::fromStdString(
        ::proposedPictureName(m_path.toUtf8().toStdString(), suffix.toUtf8().toStdString()));
}

QString ChartWindow::proposedExportName() const {
    const LogChart& chart = m_widget->chart();
    return QString::fromStdString(::proposedExportName(m_path.toUtf8().toStdString(),
                                                       chart.visibleFrom(), chart.visibleTo()));
}

void ChartWindow::showContextMenu(QPoint pos) {
    QMenu menu(this);
    menu.addAction(text(charttext::kCopyPicture), this, &ChartWindow::copyImage);
    menu.addAction(text(charttext::kSavePng), this, [this] { saveAs(QStringLiteral("png")); });
#ifdef QUARNEL_CHART_SVG
    menu.addAction(text(charttext::kSaveSvg), this, [this] { saveAs(QStringLiteral("svg")); });
#endif
    menu.addSeparator();
    QAction* csv = menu.addAction(text(charttext::kExportVisible), this, &ChartWindow::exportAs);
    // Greyed out while there is no series, the case in which exportVisibleCsv would return EINVAL.
    csv->setEnabled(m_widget->chart().series() != nullptr);
    // exec returns once the menu is closed, so the menu can live on the stack. pos is in the
    // widget's coordinates, not the window's.
    menu.exec(m_widget->mapToGlobal(pos));
}

void ChartWindow::saveAs(const QString& suffix) {
    const QString filter = suffix == QLatin1String("svg") ? QStringLiteral("SVG (*.svg)")
                                                          : QStringLiteral("PNG (*.png)");
    QString fileName = QFileDialog::getSaveFileName(this, text(charttext::kSaveTitle),
                                                    proposedPictureName(suffix), filter);
    if (fileName.isEmpty()) {
        return;
    }
    // A suffix the user typed is kept: "log" becomes "log.png", while "log.svg" typed in the PNG
    // dialog stays and goes to saveImage as it is.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += '.' + suffix;
    }
    if (!saveImage(fileName)) {
        QMessageBox::warning(this, windowTitle(), text(charttext::kSaveFailed).arg(fileName));
    }
}

void ChartWindow::exportAs() {
    QString fileName =
        QFileDialog::getSaveFileName(this, text(charttext::kExportTitle), proposedExportName(),
                                     QStringLiteral("%1 (*.csv)").arg(text(charttext::kCsvFilter)));
    if (fileName.isEmpty()) {
        return;
    }
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QLatin1String(".csv");
    }
    if (const int error = exportVisibleCsv(fileName)) {
        const QByteArray name = fileName.toUtf8();
        QMessageBox::warning(this, windowTitle(),
                             QString::fromStdString(chartExportFailureText(
                                 std::string_view(name.constData(), name.size()), error)));
    }
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    // Qt passes a key that the focused child ignores on to its parent, so Escape arrives here when
    // the chart widget leaves it.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
