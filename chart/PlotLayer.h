// The log's series drawn inside the chart's plot area: each series aggregated to at most
// four points per pixel column (M4) for the visible times, broken at the log's gaps.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPainter>
#include <QRectF>
#include <memory>
#include <optional>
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

// Records marked "X" show as ticks in a strip along the bottom of the plot, one per pixel
// column that holds any, so that no density of marks covers the lines; while they are few,
// also as rings on their points, under the lines. Few records visible get a dot on each
// point. One record may be highlighted: the one the list points at.
class PlotLayer : public QGraphicsItem {
public:
    enum Series { Band, Average, Last, Marks, SeriesCount };

    // Pixel rows of the marks' strip, at the bottom of the plot.
    static constexpr int kMarkStrip = 5;

    explicit PlotLayer(QGraphicsItem* parent = nullptr);

    static QColor ColorOf(Series series);
    static QColor HighlightColor();

    void setSeries(std::shared_ptr<const LogSeries> series);
    // Aggregates the visible times anew; setFrame must follow.
    void setTimes(const ColumnScale& scale);
    // The range of the visible values of the series shown (of the last values when only the
    // marks are); low > high when nothing finite is visible.
    void valueRange(double* low, double* high) const;
    void setFrame(const PlotFrame& frame);
    void setSeriesVisible(Series series, bool visible);
    bool isSeriesVisible(Series series) const { return m_visible[series]; }
    // The position highlighted; kNone for none.
    static constexpr size_t kNone = SIZE_MAX;
    void setHighlight(size_t position);
    size_t highlight() const { return m_highlight; }

    // Whether the visible records are few enough to get a dot each.
    bool showsPoints() const { return m_showPoints; }
    // Whether the marks show as rings on their points too.
    bool showsMarkRings() const { return !m_rings.empty(); }
    // Points handed to the painter for the current view, all series together.
    size_t pointCount() const;

    // A point drawn for a record: of which value, and where (in the chart's coordinates).
    struct DrawnPoint {
        size_t position;
        LogValue value;
        QPointF at;
        double distance;  // from the point asked about
    };
    // The drawn point of a series shown nearest to at, of the points on lines, rings and
    // dots alike; none when nothing is drawn.
    std::optional<DrawnPoint> nearestPoint(QPointF at) const;

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    void placeMarks();
    size_t positionOf(size_t run, const ColumnPoint& point, LogValue value) const;

    struct Run {
        std::vector<ColumnPoint> points[SeriesCount - 1];  // Band holds max, then min below
        std::vector<ColumnPoint> lower;
        std::vector<ColumnSpan> spans;  // the records of each column, to find a point's record
    };

    struct MarkPoint {
        uint32_t time;
        float value;
    };

    struct Ring {
        QPointF at;
        size_t position;
    };

    std::shared_ptr<const LogSeries> m_series;
    std::vector<MarkPoint> m_markPoints;  // time and last value of each of LogSeries::marks()
    ColumnScale m_scale;
    PlotFrame m_frame;
    std::vector<Run> m_runs;
    size_t m_markFirst = 0;  // the visible marks, as positions in LogSeries::marks()
    size_t m_markEnd = 0;
    std::vector<int> m_markColumns;  // columns of the plot holding marks, ascending
    std::vector<Ring> m_rings;       // where rings are drawn for the current view
    bool m_showPoints = false;
    size_t m_highlight = kNone;
    bool m_visible[SeriesCount] = {true, true, true, true};
};
