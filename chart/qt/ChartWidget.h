// The chart of one log as a plain widget: LogChart's view, layout and painting, given the
// widget's size, mouse, wheel and keys, and repainted whenever what it draws changes. A click
// on a point reports the record's index in the table; a right click asks for the window's
// menu (customContextMenuRequested).
#pragma once

#include <QImage>
#include <QWidget>

#include "chart/LogChart.h"
#include "chart/qt/PainterCanvas.h"

class ChartWidget final : public QWidget {
    Q_OBJECT

public:
    explicit ChartWidget(QWidget* parent = nullptr);
    ~ChartWidget() override;

    // The chart itself; after changing it from outside, call updateIfChanged().
    LogChart& chart() { return m_chart; }
    const LogChart& chart() const { return m_chart; }
    const QtTextMetrics& textMetrics() const { return m_metrics; }
    // Schedules a repaint when the chart's revision moved since the last one seen.
    void updateIfChanged();

    // The view as a picture with a title line above it, without the cursor's line and
    // readout: what is copied and saved.
    QImage picture(const QString& title) const;
    // The same picture painted on painter (an SVG's), which must be active.
    void paintPicture(QPainter& painter, const QString& title) const;

    QSize sizeHint() const override { return QSize(800, 500); }

signals:
    void recordClicked(qint64 fileIndex);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitToScreen();

    QtTextMetrics m_metrics;  // before the chart, which measures with it
    LogChart m_chart;
    uint64_t m_seen = 0;  // the chart's revision when last looked at
};
