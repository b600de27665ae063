#include "chart/ChartWindow.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QVBoxLayout>
#ifdef QUARNEL_CHART_SVG
#include <QPainter>
#include <QSvgGenerator>
#endif

#include "chart/LogChartView.h"

namespace {

constexpr QSize kInitialSize(1000, 620);

}  // namespace

ChartWindow::ChartWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_view(new LogChartView) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    resize(kInitialSize);
    connect(m_view, &LogChartView::recordClicked, this, &ChartWindow::recordClicked);
    connect(m_view, &QWidget::customContextMenuRequested, this, &ChartWindow::showContextMenu);
}

bool ChartWindow::showTable(std::shared_ptr<const LogTable> table, const QString& path) {
    if (!table || table != this->table()) {
        std::shared_ptr<const LogSeries> series = LogSeries::Make(std::move(table));
        if (!series) {
            return false;
        }
        m_view->setSeries(std::move(series));
    }
    setPath(path);
    return true;
}

SeriesLoadResult ChartWindow::load(const QString& path) {
    const LogTable::Opened opened = LogTable::Open(path.toLocal8Bit().constData());
    SeriesLoadResult result;
    result.error = opened.nError;
    if (opened.status != LogTable::OpenStatus::Read) {
        result.status = opened.status == LogTable::OpenStatus::NoKind ? SeriesLoad::NoKind
                        : opened.status == LogTable::OpenStatus::OpenFailed
                            ? SeriesLoad::OpenFailed
                            : SeriesLoad::ReadFailed;
        return result;
    }
    result.status = SeriesLoad::Loaded;
    if (!showTable(opened.pTable, path)) {
        result.status = SeriesLoad::NoMemory;
    }
    return result;
}

std::shared_ptr<const LogTable> ChartWindow::table() const {
    return m_view->series() ? m_view->series()->table() : nullptr;
}

void ChartWindow::setPath(const QString& path) {
    m_path = path;
    setWindowTitle(QStringLiteral("%1 - %2").arg(path, QString::fromUtf8("圖表")));
}

bool ChartWindow::saveImage(const QString& fileName) {
#ifdef QUARNEL_CHART_SVG
    if (fileName.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setFileName(fileName);
        svg.setSize(m_view->size());
        svg.setViewBox(m_view->rect());
        svg.setTitle(windowTitle());
        QPainter painter;
        if (!painter.begin(&svg)) {
            return false;
        }
        m_view->render(&painter);
        return painter.end() && QFileInfo(fileName).size() > 0;
    }
#endif
    return m_view->grab().save(fileName, "PNG");
}

void ChartWindow::showContextMenu(QPoint pos) {
    QMenu menu(this);
    menu.addAction(QString::fromUtf8("儲存為 PNG(&P)..."), this,
                   [this] { saveAs(QStringLiteral("png")); });
#ifdef QUARNEL_CHART_SVG
    menu.addAction(QString::fromUtf8("儲存為 SVG(&S)..."), this,
                   [this] { saveAs(QStringLiteral("svg")); });
#endif
    menu.exec(m_view->mapToGlobal(pos));
}

void ChartWindow::saveAs(const QString& suffix) {
    const QFileInfo log(m_path);
    const QString proposed = log.dir().filePath(log.completeBaseName() + '.' + suffix);
    const QString filter = suffix == QLatin1String("svg") ? QStringLiteral("SVG (*.svg)")
                                                          : QStringLiteral("PNG (*.png)");
    QString fileName =
        QFileDialog::getSaveFileName(this, QString::fromUtf8("儲存圖表"), proposed, filter);
    if (fileName.isEmpty()) {
        return;
    }
    if (QFileInfo(fileName).suffix().isEmpty()) {
        fileName += '.' + suffix;
    }
    if (!saveImage(fileName)) {
        QMessageBox::warning(this, windowTitle(),
                             QString::fromUtf8("無法儲存圖表到 %1。").arg(fileName));
    }
}

void ChartWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
