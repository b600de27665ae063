// A top-level window with the chart of one log, titled with the log's path. Its context
// menu saves the chart as PNG (and SVG where Qt SVG is built in); Escape closes it.
#pragma once

#include <QDateTime>
#include <QWidget>

#include "chart/LogSeries.h"

class LogChartView;

class ChartWindow : public QWidget {
    Q_OBJECT

public:
    explicit ChartWindow(QWidget* parent = nullptr);

    // Reads the log anew and shows all of it; on failure the window keeps what it showed.
    SeriesLoadResult load(const QString& path);
    // Whether the window shows this file as it is on disk now.
    bool shows(const QString& path) const;

    QString path() const { return m_path; }
    LogChartView* view() const { return m_view; }

    bool saveImage(const QString& fileName);  // PNG, or SVG by the name's suffix

signals:
    void recordClicked(qint64 fileIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showContextMenu(QPoint pos);
    void saveAs(const QString& suffix);

    LogChartView* m_view;
    QString m_path;
    QDateTime m_modified;
    qint64 m_size = -1;
};
