// The log's series inside the plot, for the visible times: each series aggregated to at most
// four points per pixel column (M4), broken at the log's gaps; the marks and the status
// flags counted per column for their strips; the drawn points found again for the cursor.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "chart/ChartCanvas.h"
#include "chart/LogChart.h"
#include "chart/LogSeries.h"
#include "chart/M4.h"

// Where columns and values land on the surface: column c is drawn at the middle of the
// pixel column plot.left + c, so a column's points share one x, and a value at the middle
// of its pixel row. The plot's edges lie on whole pixels.
struct PlotFrame {
    ChartRect plot;
    double valueLow = 0;
    double valueHigh = 1;

    ChartPoint map(const ColumnPoint& p) const;
};

// Draws one unbroken run as lines, aliased, as the aggregate and the full data alike.
void drawColumnLine(ChartCanvas& canvas, const std::vector<ColumnPoint>& run,
                    const PlotFrame& frame, ChartColor color, double width);

// Fills the band between the highest and the lowest values of the runs of a view (edges:
// both series of every run) in each pixel column: every row an edge covers there and the
// rows between, no pixel twice, so a translucent band is even; the aggregate fills what
// every record fills.
void drawBand(ChartCanvas& canvas, const std::vector<const std::vector<ColumnPoint>*>& edges,
              const PlotFrame& frame, ChartColor color);

class ChartPlot {
public:
    static ChartColor colorOf(ChartSeries series);
    static ChartColor highlightColor();

    void setSeries(std::shared_ptr<const LogSeries> series);
    void setShown(const std::array<bool, kChartSeriesCount>& shown) { m_shown = shown; }
    // Aggregates the visible times anew; setFrame must follow.
    void setTimes(const ColumnScale& scale);
    const ColumnScale& scale() const { return m_scale; }
    // The range of the visible values of the series shown (of the last values when no line
    // is); low > high when nothing finite is visible.
    void valueRange(double* low, double* high) const;
    void setFrame(const PlotFrame& frame, double pixelScale);
    const PlotFrame& frame() const { return m_frame; }

    // Whether the visible records are few enough to get a dot each, and whether the marks
    // show as rings on their points too.
    bool showsPoints() const { return m_showPoints; }
    bool showsMarkRings() const { return !m_rings.empty(); }
    // Points handed to the canvas for the current view, all series together.
    size_t pointCount() const;

    // A point drawn for a record: of which value, and where.
    struct DrawnPoint {
        size_t position;
        LogValue value;
        ChartPoint at;
        double distance;  // from the point asked about
    };
    // The drawn point of a series shown nearest to at, of the points on lines, rings and
    // dots alike; none when nothing is drawn.
    std::optional<DrawnPoint> nearestPoint(ChartPoint at) const;

    // The pixel rows [top, bottom] the shown lines and band cover in a column of the plot
    // (counted from its left edge); top > bottom where they cover none.
    std::pair<int, int> coveredRows(int column) const;

    // Paints the series inside the plot, highlight (a position, or none) included.
    void paint(ChartCanvas& canvas, std::optional<size_t> highlight) const;
    // Paints a strip's row: ticks where a column holds a few flagged records, a tint as
    // dense as their share where it holds more.
    void paintStrip(ChartCanvas& canvas, ChartSeries strip, const ChartRect& row) const;

private:
    void placeMarks();
    void coverColumns();
    size_t positionOf(size_t run, const ColumnPoint& point, LogValue value) const;

    struct Run {
        std::vector<ColumnPoint> last;
        std::vector<ColumnPoint> average;
        std::vector<ColumnPoint> high;
        std::vector<ColumnPoint> low;
        std::vector<ColumnSpan> spans;  // the records of each column, to find a point's record
    };
    // Of one strip, the columns holding flagged records, ascending.
    struct StripColumn {
        int column;
        uint32_t flagged;
        uint32_t records;
    };
    struct MarkPoint {
        uint32_t time;
        float value;
    };
    struct Ring {
        ChartPoint at;
        size_t position;
    };

    std::shared_ptr<const LogSeries> m_series;
    std::vector<MarkPoint> m_markPoints;  // time and last value of each of LogSeries::marks()
    std::array<bool, kChartSeriesCount> m_shown{};
    ColumnScale m_scale;
    PlotFrame m_frame;
    double m_pixelScale = 1;
    std::vector<Run> m_runs;
    size_t m_markFirst = 0;  // the visible marks, as positions in LogSeries::marks()
    size_t m_markEnd = 0;
    std::array<std::vector<StripColumn>, 4> m_strips;  // marks, AL, Q, P
    std::vector<Ring> m_rings;
    std::vector<int> m_coverTop;  // per column of the plot, what coveredRows gives
    std::vector<int> m_coverBottom;
    bool m_showPoints = false;
};
