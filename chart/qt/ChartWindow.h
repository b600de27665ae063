// A top-level window with the chart of one log table, titled with the log's path. Its
// context menu copies the chart's picture, saves it as PNG (and SVG where Qt SVG is built
// in), and exports the records of the visible times as CSV; Escape closes it.
#pragma once

#include <QWidget>
#include <memory>

#include "chart/LogSeries.h"

class ChartWidget;

class ChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChartWindow(QWidget* parent = nullptr);

    // Shows all of table, named by path (the title and the proposed names of saved
    // pictures; nothing is read from it), and keeps the table as long as it shows it. The
    // table already shown only takes the new path and keeps its view. False when there is
    // no memory for the chart: the window keeps what it showed.
    bool showTable(std::shared_ptr<const LogTable> table, const QString& path);
    // Reads the log at path and shows it, for a log no list holds; on failure the window
    // keeps what it showed. NoMemory: read, but no memory for the chart.
    LogOpen load(const QString& path);

    QString path() const { return m_path; }
    // The table shown; null before the first.
    std::shared_ptr<const LogTable> table() const;
    ChartWidget* widget() const { return m_widget; }

    // Highlights the record at fileIndex in the table, bringing it into view; nothing for an
    // index outside the table.
    void showRecord(qint64 fileIndex);

    // The pictures carry a title line (the log's name and the times shown) and neither the
    // cursor's line nor its readout.
    QImage picture() const;
    bool saveImage(const QString& fileName);  // PNG, or SVG by the name's suffix
    void copyImage();                         // to the clipboard
    // Writes the records of the visible times, in time order, as `quarnel-cli list --csv`
    // writes them: aside first, renamed over fileName when whole. 0, or the errno of the
    // failure (fileName then left as it was).
    int exportVisibleCsv(const QString& fileName);
    // The names the save and export dialogs propose, beside the log.
    QString proposedPictureName(const QString& suffix) const;
    QString proposedExportName() const;

signals:
    void recordClicked(qint64 fileIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPath(const QString& path);
    QString pictureTitle() const;
    void showContextMenu(QPoint pos);
    void saveAs(const QString& suffix);
    void exportAs();

    ChartWidget* m_widget;
    QString m_path;
};
