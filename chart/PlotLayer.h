// The log's series drawn inside the chart's plot area: each series aggregated to at most
// four points per pixel column (M4) for the visible times, broken at the log's gaps.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPainter>
#include <QRectF>
#include <memory>
#include <vector>

#include "chart/LogSeries.h"
#include "chart/M4.h"

// Where columns and values land in the scene: column c is drawn at the middle of the pixel
// column plot.left() + c, so a column's points share one x, and a value at the middle of
// its pixel row.
struct PlotFrame {
    QRect plot;
    double valueLow = 0;
    double valueHigh = 1;

    QPointF Map(const ColumnPoint& p) const;
};

// Draws one unbroken run as a polyline, aliased, as the aggregate and the full data alike.
void DrawColumnLine(QPainter& painter, const std::vector<ColumnPoint>& run, const PlotFrame& frame);

// Fills the band between the highest and the lowest values of the runs of a view (edges:
// both series of every run) with the painter's brush: in each pixel column, every row an
// edge covers there and the rows between. Column by column, the aggregate fills what every
// record fills, a band as jagged as millions of records make it costs no polygon scan, and
// no pixel is filled twice, not even in a column that a gap shares between two runs.
void DrawBand(QPainter& painter, const std::vector<const std::vector<ColumnPoint>*>& edges,
              const PlotFrame& frame);

class PlotLayer : public QGraphicsItem {
public:
    enum Series { Band, Average, Last, Marks, SeriesCount };

    explicit PlotLayer(QGraphicsItem* parent = nullptr);

    static QColor ColorOf(Series series);

    void setSeries(std::shared_ptr<const LogSeries> series);
    // Aggregates the visible times anew; gives the range of the visible values (low > high
    // when nothing finite is visible). setFrame must follow.
    void setTimes(const ColumnScale& scale, double* low, double* high);
    void setFrame(const PlotFrame& frame);
    void setSeriesVisible(Series series, bool visible);
    bool isSeriesVisible(Series series) const { return m_visible[series]; }
    // Points handed to the painter for the current view, all series together.
    size_t pointCount() const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void placeMarks();

    struct Run {
        std::vector<ColumnPoint> points[SeriesCount - 1];  // Band holds max, then min below
        std::vector<ColumnPoint> lower;
    };

    struct MarkPoint {
        uint32_t time;
        float value;
    };

    std::shared_ptr<const LogSeries> m_series;
    std::vector<MarkPoint> m_markPoints;  // time and last value of each of LogSeries::marks()
    ColumnScale m_scale;
    PlotFrame m_frame;
    std::vector<Run> m_runs;
    size_t m_markFirst = 0;  // the visible marks, as positions in LogSeries::marks()
    size_t m_markEnd = 0;
    std::vector<QPointF> m_marks;  // where markers are drawn for the current view
    bool m_visible[SeriesCount] = {true, true, true, true};
};
