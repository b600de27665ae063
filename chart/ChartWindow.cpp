/*
 * Wraps one chart view in a top-level window and gets its content out as a picture or as CSV. A
 * table enters through load or showTable, is turned into a LogSeries and handed to the view; the
 * other methods read the series back from there. The menu's save and export entries ask for a file
 * name, pass it to saveImage or exportVisibleCsv and report a failure in a message box. Both write
 * through WriteFileWhole, so the chosen file changes only once the new content is complete.
 */
#include "chart/ChartWindow.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#include <cerrno>
#include <cstdio>
#include <cstring>
#ifdef QUARNEL_CHART_SVG
#include <QPainter>
#include <QSvgGenerator>
#endif

#include "chart/LogChartView.h"
#include "datalog/ListingWriter.h"
#include "datalog/OutputBuffer.h"

namespace {

constexpr QSize kInitialSize(1000, 620);

// The wait cursor for as long as it lives: ordering and scanning ten million records takes
// a moment.
class BusyCursor {
public:
    // Override cursors stack in Qt, so the nested use in load and then showTable is fine as long
    // as each set has its one restore. A copy would restore twice, hence no copying.
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The positions [first, end) of the records whose times the view shows, [from, to).
std::pair<size_t, size_t> VisibleRecords(const LogSeries& series, double from, double to) {
    // Positions follow time, not the order in the file. The second search can start at first
    // because the times ascend.
    const size_t first = firstAtOrAfter(series.times(), 0, series.size(), from);
    return {first, firstAtOrAfter(series.times(), first, series.size(), to)};
}

// Returns 0 or the error of out. The rows come in time order, so each position is mapped back to
// its index in the file before the table formats it.
int WriteCsv(const LogSeries& series, size_t first, size_t end, OutputBuffer& out) {
    ListingWriter writer(ListingFormat::Csv, out);
    writer.WriteHeadings();
    LogRowTexts row;
    for (size_t p = first; p < end; ++p) {
        series.table()->FormatRow(series.fileIndex(p), row);
        writer.AddRow(row.pszTexts);
    }
    // What is still buffered can fail here, so success is known only after the flush.
    return out.Flush() ? 0 : out.Error();
}

#ifdef QUARNEL_CHART_SVG
// The view's picture as SVG into device; false when nothing could be drawn.
bool RenderSvg(LogChartView& view, const QString& title, QIODevice& device) {
    QSvgGenerator svg;
    svg.setOutputDevice(&device);
    svg.setSize(view.size());
    svg.setViewBox(view.rect());
    svg.setTitle(title);
    // Declared after the generator, so that it is destroyed before the device it paints on.
    QPainter painter;
    if (!painter.begin(&svg)) {
        return false;
    }
    view.renderPicture(&painter);
    // The painter must end first: the generator finishes the document then, and only afterwards
    // does the size tell whether anything was written.
    return painter.end() && device.size() > 0;
}
#endif

}  // namespace

// Qt::Window keeps this a window of its own even with a parent. The layout makes the view a child,
// so the window deletes it.
ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_view(new LogChartView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(kInitialSize);
    connect(m_view, &LogChartView::recordClicked, this, &ChartWindow::recordClicked);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ChartWindow::showContextMenu);
}

bool ChartWindow::showTable(std::shared_ptr<const LogTable> table, const QString& path) {
    // The table already on show keeps its series, and with it the view's zoom and highlight; only
    // the path is renewed.
    if (!table || table != this->table()) {
        const BusyCursor busy;
        std::shared_ptr<const LogSeries> series = LogSeries::make(std::move(table));
        // Nothing has been changed yet, so the old chart and title stay.
        if (!series) {
            return false;
        }
        m_view->setSeries(std::move(series));
    }
    setPath(path);
    return true;
}

LogOpen ChartWindow::load(const QString& path) {
    const BusyCursor busy;
    const LogTable::Opened opened = LogTable::Open(path.toLocal8Bit().constData());
    LogOpen result = opened;
    // The log was read but no series could be made from it: the caller gets this as lack of
    // memory, with no records, instead of the success in opened.
    if (opened.pTable && !showTable(opened.pTable, path)) {
        result.status = LogOpenStatus::NoMemory;
        result.nError = ENOMEM;
        result.nRecords = 0;
    }
    return result;
}

std::shared_ptr<const LogTable> ChartWindow::table() const {
    return m_view->series() ? m_view->series()->table() : nullptr;
}

void ChartWindow::setPath(const QString& path) {
    m_path = path;
    // Both texts go into one arg call, so a path that itself contains %2 is not filled in again.
    setWindowTitle(QStringLiteral("%1 - %2").arg(path, QString::fromUtf8("圖表")));
}

void ChartWindow::showRecord(qint64 fileIndex) {
    const LogSeries* series = m_view->series();
    // The range is checked on the 64-bit value, before the cast could cut a large index down to a
    // valid one. Indices outside the log are ignored.
    if (series && fileIndex >= 0 && static_cast<uint64_t>(fileIndex) < series->size()) {
        m_view->showRecord(series->positionOf(static_cast<uint32_t>(fileIndex)));
    }
}

bool ChartWindow::saveImage(const QString& fileName) {
    // Made in memory, then written as the exports are: aside, and over the chosen name only
    // when whole, so that a failed save leaves an earlier picture as it was.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) {
        return false;
    }
    bool bMade = false;
#ifdef QUARNEL_CHART_SVG
    // The suffix decides the format in any letter case; every other name gets a PNG, as do all
    // names where Qt SVG is not built in.
    if (fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        bMade = RenderSvg(*m_view, windowTitle(), buffer);
    } else
#endif
    {
        bMade = m_view->picture().save(&buffer, "PNG");
    }
    // A picture that could not be made ends here, before the file is touched.
    return bMade && WriteFileWhole(fileName.toUtf8().constData(), [&bytes](OutputBuffer& out) {
                        out.Append(bytes.constData(), static_cast<size_t>(bytes.size()));
                        return 0;
                    }) == 0;
}

void ChartWindow::copyImage() {
    QApplication::clipboard()->setImage(m_view->picture().toImage());
}

// Returns 0 or an error number for exportFailureText; without a series that is EINVAL.
int ChartWindow::exportVisibleCsv(const QString& fileName) {
    const LogSeries* series = m_view->series();
    if (!series) {
        return EINVAL;
    }
    const auto [first, end] = VisibleRecords(*series, m_view->visibleFrom(), m_view->visibleTo());
    // Written aside and renamed over the chosen name only when whole, as the list's export
    // is, so a full disk leaves an earlier export as it was.
    return WriteFileWhole(fileName.toUtf8().constData(),
                          [&](OutputBuffer& out) { return WriteCsv(*series, first, end, out); });
}

void ChartWindow::showContextMenu(QPoint pos) {
    QMenu menu(this);
    menu.addAction(QString::fromUtf8("複製圖片(&C)"), this, &ChartWindow::copyImage);
    menu.addAction(QString::fromUtf8("儲存為 PNG(&P)..."), this,
                   [this] { saveAs(QStringLiteral("png")); });
#ifdef QUARNEL_CHART_SVG
    menu.addAction(QString::fromUtf8("儲存為 SVG(&S)..."), this,
                   [this] { saveAs(QStringLiteral("svg")); });
#endif
    menu.addSeparator();
    QAction* csv = menu.addAction(QString::fromUtf8("匯出可見範圍的記錄為 CSV(&E)..."), this,
                                  &ChartWindow::exportAs);
    // Without a series there are no records to write.
    csv->setEnabled(m_view->series() != nullptr);
    // Blocks until the menu closes, so the menu can live on the stack. pos is in the view's
    // coordinates.
    menu.exec(m_view->mapToGlobal(pos));
}

QString ChartWindow::proposedName(const QString& suffix) const {
    const QFileInfo log(m_path);
    // Only the last suffix is replaced, and the folder is kept: /logs/a.b.log becomes
    // /logs/a.b.png.
    return log.dir().filePath(log.completeBaseName() + '.' + suffix);
}

void ChartWindow::saveAs(const QString& suffix) {
    const QString filter = suffix == QLatin1String("svg") ? QStringLiteral("SVG (*.svg)")
                                                          : QStringLiteral("PNG (*.png)");
    QString fileName = QFileDialog::getSaveFileName(this, QString::fromUtf8("儲存圖表"),
                                                    proposedName(suffix), filter);
    if (fileName.isEmpty()) {
        return;
    }
    // A typed suffix stays, and saveImage goes by it: a name ending in .svg typed in the PNG
    // dialog gives an SVG where that is built in.
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += '.' + suffix;
    }
    if (!saveImage(fileName)) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromUtf8("無法儲存圖表到 %1。").arg(fileName));
    }
}

void ChartWindow::exportAs() {
    QString fileName = QFileDialog::getSaveFileName(this, QString::fromUtf8("匯出可見範圍的記錄"),
                                                    proposedName(QStringLiteral("csv")),
                                                    QString::fromUtf8("CSV 檔案 (*.csv)"));
    if (fileName.isEmpty()) {
        return;
    }
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += QLatin1String(".csv");
    }
    if (const int error = exportVisibleCsv(fileName)) {
        QMessageBox::warning(this, windowTitle(), exportFailureText(fileName, error));
    }
}

namespace {
// Shared by all chart windows; while it is null, messages show the bare error number.
ChartWindow::ReasonText g_reasonText = nullptr;
}  // namespace

void ChartWindow::setReasonText(ReasonText reasonText) {
    g_reasonText = reasonText;
}

QString ChartWindow::exportFailureText(const QString& fileName, int error) {
    const QString reason = g_reasonText ? QString::fromStdString(g_reasonText(error))
                                        : QString::fromUtf8("系統錯誤 %1").arg(error);
    return QString::fromUtf8("無法匯出記錄到 %1：%2。").arg(fileName, reason);
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
