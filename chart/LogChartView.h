// The chart of one log: Qt Charts' axes and legend around a PlotLayer that draws the log's
// series for the visible times. Drag to zoom (Shift: values too), wheel to zoom around the
// cursor, middle drag or arrow keys to pan, double click or Home to see everything again.
// The cursor snaps to the drawn point nearest to it and reads out its record; a click on a
// point reports the same record.
#pragma once

#include <QChartView>
#include <memory>
#include <optional>

#include "chart/LogSeries.h"
#include "chart/PlotLayer.h"

class ChartAxes;
class QCategoryAxis;
class QGraphicsSimpleTextItem;
class QRubberBand;
class Readout;

class LogChartView : public QChartView {
    Q_OBJECT

public:
    explicit LogChartView(QWidget* parent = nullptr);
    ~LogChartView() override;

    void setSeries(std::shared_ptr<const LogSeries> series);
    const LogSeries* series() const { return m_series.get(); }

    // Shows every record with the values fitted to them.
    void resetView();
    // Shows the times [from, to] (calendar seconds) with the values fitted to them.
    void showTimes(double from, double to);
    // Keeps the values [low, high] until the view is reset.
    void showValues(double low, double high);
    // Shows a series or hides it, as its legend entry does; the values fit what is shown.
    void setSeriesShown(PlotLayer::Series series, bool shown);
    // Highlights the record at a position until another is shown, and brings it into view,
    // keeping the span, when it lies outside.
    void showRecord(size_t position);

    double visibleFrom() const { return m_from; }
    double visibleTo() const { return m_to; }
    double valueLow() const { return m_low; }
    double valueHigh() const { return m_high; }
    QRect plotRect() const;
    QPoint positionOf(size_t position) const;  // where the last value at a position is drawn
    // The record whose drawn point is nearest to pos within a few pixels; -1 for none.
    qint64 recordAt(QPoint pos) const;

    // The record the readout shows, as a position; -1 when it is hidden.
    qint64 readoutRecord() const { return m_readoutRecord; }
    QString readoutText() const;
    // The view as a picture, without the cursor's line and readout.
    QPixmap picture();
    void renderPicture(QPainter* painter);

    PlotLayer* plotLayer() const { return m_layer; }
    // The note in the plot of a log without records, or with one; hidden otherwise.
    QGraphicsSimpleTextItem* emptyNote() const { return m_emptyNote; }
    QCategoryAxis* timeAxis() const;
    QCategoryAxis* valueAxis() const;

signals:
    void recordClicked(qint64 fileIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void refresh();
    void updateReadout();
    void hideReadout();
    std::optional<PlotLayer::DrawnPoint> pointAt(QPoint pos) const;
    double timeAt(double x) const;
    double valueAt(double y) const;
    void setTimes(double from, double to);
    std::pair<double, double> timeBounds() const;  // the times a view may show
    void addLegendEntries();

    std::shared_ptr<const LogSeries> m_series;
    PlotLayer* m_layer;
    std::unique_ptr<ChartAxes> m_axes;
    std::unique_ptr<Readout> m_readout;
    QGraphicsSimpleTextItem* m_emptyNote;
    QRubberBand* m_rubberBand;

    double m_from = 0;
    double m_to = 1;
    double m_low = 0;
    double m_high = 1;
    bool m_valuesHeld = false;  // the values were chosen, not fitted
    QRect m_lastPlot;
    std::optional<QPoint> m_hover;  // where the cursor is over the view
    qint64 m_readoutRecord = -1;

    Qt::MouseButton m_dragButton = Qt::NoButton;
    QPoint m_pressPos;
    Qt::KeyboardModifiers m_pressModifiers;
    double m_pressFrom = 0, m_pressTo = 0, m_pressLow = 0, m_pressHigh = 0;
    bool m_refreshing = false;
};
