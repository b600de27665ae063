// The chart of one log, without a toolkit: the view (the times and values shown, zoom and
// pan), the layout of plot, strips, axes and legend, what the cursor reads out, and the
// painting through a ChartCanvas. A window gives it its size and its input, paints it when
// revision() changes, and reports the clicks it returns.
//
//   +----------------------------------------------------------+
//   | value |  plot: band, average, last value, cursor, highlight |
//   | labels|                                                  |
//   |       +--------------------------------------------------+
//   |    X  |  strips: marks, AL not zero, Q, P (density)       |
//   |   AL  |                                                  |
//   |       |  time labels, two levels                         |
//   |            legend: one entry per series, a click toggles   |
//   +----------------------------------------------------------+
//
// Mouse: drag to zoom the times (Shift: the values too), wheel or Ctrl+wheel to zoom around
// the cursor, middle drag to pan, double click to see everything. Keys: + and - or Page Up
// and Page Down zoom, the arrows pan, Home shows everything.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chart/ChartCanvas.h"
#include "chart/LogSeries.h"

class ChartPlot;
struct ChartLayout;

// What the chart draws, each shown or hidden by its legend entry. The strips are rows below
// the plot; the summary kinds alone have a band and an average.
enum class ChartSeries { Band, Average, Last, Marks, Alarm, Quality, P, Count };
inline constexpr int kChartSeriesCount = static_cast<int>(ChartSeries::Count);

enum class ChartButton { Left, Middle, Right };
enum class ChartKey { Home, Left, Right, Up, Down, ZoomIn, ZoomOut, PageUp, PageDown };
// Modifiers held with a key, a click or the wheel; or-ed together.
enum ChartModifier : unsigned { kChartShift = 1, kChartControl = 2 };

class LogChart {
public:
    // metrics must outlive the chart; texts are measured with it between paints.
    explicit LogChart(const ChartTextMetrics& metrics);
    ~LogChart();
    LogChart(const LogChart&) = delete;
    LogChart& operator=(const LogChart&) = delete;

    // Shows all of series (null: nothing) with every series shown.
    void setSeries(std::shared_ptr<const LogSeries> series);
    const LogSeries* series() const { return m_series.get(); }
    const std::shared_ptr<const LogSeries>& sharedSeries() const { return m_series; }

    // The surface's size in pixels, and how many pixels a pixel at 96 dots per inch takes
    // (line widths, radii, margins and strips grow with it; texts come from the metrics).
    void resize(int width, int height);
    void setScale(double scale);
    // Lays the chart out again after the metrics' texts changed size (a new font).
    void textsChanged() { refresh(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    // Changes whenever what paint() draws changes: a window repaints when it differs from
    // the revision it painted.
    uint64_t revision() const { return m_revision; }

    // The view. Times are calendar seconds [from, to); values [low, high].
    void resetView();                        // every record, values fitted
    void showTimes(double from, double to);  // values fitted
    void showValues(double low, double high);
    void zoom(double factor, std::optional<double> anchor = std::nullopt);  // < 1 zooms in
    // Highlights the record at a position until another is shown, and brings it into view,
    // keeping the span, when it lies outside. Out of range: no highlight.
    void showRecord(size_t position);
    std::optional<size_t> highlight() const;
    void setSeriesShown(ChartSeries series, bool shown);
    bool isSeriesShown(ChartSeries series) const;
    // Whether the log has that series at all (a sample log has no band or average).
    bool hasSeries(ChartSeries series) const;
    double visibleFrom() const { return m_from; }
    double visibleTo() const { return m_to; }
    double valueLow() const { return m_low; }
    double valueHigh() const { return m_high; }
    // The positions [first, end) of the records whose times the view shows.
    std::pair<size_t, size_t> visibleRecords() const;

    // Where things are, in the surface's pixels.
    ChartRect plotRect() const;
    ChartRect stripRect(ChartSeries strip) const;    // an empty rect for the line series
    ChartRect legendRect(ChartSeries series) const;  // empty when the log has no such series
    // Where the last value at a position is drawn; none when it is not finite.
    std::optional<ChartPoint> pointOf(size_t position) const;
    // The record whose drawn point is nearest to at within a few pixels, as a position.
    std::optional<size_t> recordAt(ChartPoint at) const;

    // The readout: the record the cursor reads out, as a position, its text and its box.
    std::optional<size_t> readoutRecord() const;
    std::string readoutText() const;  // empty while hidden
    ChartRect readoutRect() const;    // empty while hidden
    // The texts of a record as the list shows them, with their headings: its time, its
    // values, its "AL Q P E", one line each.
    static std::string recordText(const LogSeries& series, size_t position);

    // Input, in the surface's pixels. mousePress is true when the chart takes the press
    // (not a right button: that is the window's menu). mouseRelease gives the file index of
    // the record clicked, if a click picked one.
    bool mousePress(ChartButton button, ChartPoint at, unsigned modifiers);
    void mouseMove(ChartPoint at, unsigned modifiers);
    std::optional<uint32_t> mouseRelease(ChartButton button, ChartPoint at, unsigned modifiers);
    void mouseDoubleClick(ChartButton button, ChartPoint at);
    void mouseLeave();
    void wheel(ChartPoint at, double notches, unsigned modifiers);  // notches up: zoom in
    bool key(ChartKey key, unsigned modifiers);                     // false: not the chart's
    // The rubber band of a drag zoom; empty when none.
    ChartRect rubberBand() const { return m_band; }

    // Paints the chart as the window shows it, cursor and readout included.
    void paint(ChartCanvas& canvas) const;
    // A picture of the view: a title line above the chart as paint() draws it, without the
    // cursor's line and readout. pictureHeight() is the picture's height; the width is
    // width().
    int pictureHeight() const;
    void paintPicture(ChartCanvas& canvas, std::string_view title) const;
    // "NAME  2024/05/01 00:00:00 – 2024/05/31 23:59:59": the log's file name (of a path with
    // / or \ separators) and the times shown.
    std::string pictureTitle(std::string_view logPath) const;

private:
    void setTimes(double from, double to);
    std::pair<double, double> timeBounds() const;
    void refresh();
    void updateReadout();
    double timeAt(double x) const;
    double valueAt(double y) const;
    void changed() { ++m_revision; }
    void paintChart(ChartCanvas& canvas, bool cursor) const;
    void layOut();
    void placeReadout(ChartPoint point);
    void toggleLegendAt(ChartPoint at);

    const ChartTextMetrics& m_metrics;
    std::shared_ptr<const LogSeries> m_series;
    std::unique_ptr<ChartPlot> m_plot;
    std::unique_ptr<ChartLayout> m_layout;
    int m_width = 640;
    int m_height = 480;
    double m_scale = 1;
    uint64_t m_revision = 1;
    std::array<bool, kChartSeriesCount> m_shown{};
    std::optional<size_t> m_highlight;

    double m_from = 0;
    double m_to = 1;
    double m_low = 0;
    double m_high = 1;
    bool m_valuesHeld = false;  // the values were chosen, not fitted

    std::optional<ChartPoint> m_hover;
    std::optional<size_t> m_readoutRecord;
    std::optional<ChartPoint> m_readoutPoint;
    std::string m_readoutText;
    ChartRect m_readoutRect;

    std::optional<ChartButton> m_dragButton;
    ChartPoint m_pressAt;
    unsigned m_pressModifiers = 0;
    bool m_pressOnLegend = false;
    double m_pressFrom = 0, m_pressTo = 0, m_pressLow = 0, m_pressHigh = 0;
    ChartRect m_band;
};
