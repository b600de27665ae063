/*
 * Keeps the state of an interactive log chart, lays out its parts and paints them on a
 * ChartCanvas. Input methods change the visible times, the value range or the series shown, and
 * such changes end in refresh, which lays out the chart, has ChartPlot aggregate the visible
 * records, fits the value range unless m_valuesHeld is set, and updates the readout at the
 * pointer. Painting draws only what was prepared there. Records are known by their position in
 * time order; mouseRelease turns a clicked one into its index in the file.
 */
#include "chart/LogChart.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "chart/ChartPlot.h"
#include "chart/TimeTicks.h"
#include "chart/ValueTicks.h"

namespace {

// Sizes at 96 dots per inch; the chart's scale multiplies them.
constexpr double kPickRadius = 8;         // around a point that a click still hits
// Compared with the horizontal plus the vertical distance from the press, so 2 across and 2 down
// already make a drag.
constexpr double kDragThreshold = 4;      // a press moves before it is a drag
constexpr double kPad = 8;                // around the chart's parts
constexpr double kTick = 4;               // an axis's tick mark
constexpr double kStripGap = 4;           // between the plot and its strips
constexpr double kLegendSwatch = 18;      // a legend entry's sample of its series
constexpr double kLegendGap = 16;         // between legend entries
constexpr double kValueTickSpacing = 40;  // a value tick per so many rows at most
constexpr double kReadoutPadding = 4;     // between the readout's edge and its text
constexpr double kReadoutOffset = 14;     // from the point read out to its box
constexpr double kCursorRing = 5;         // the ring around the point read out

// timeBounds widens shorter logs beyond this, so the clamp of the span in setTimes never gets a
// lower limit above its upper one.
constexpr double kMinimumSpan = 10;     // seconds: the deepest zoom
// Raised to the number of notches: two keep 0.8 * 0.8 = 0.64 of the span, and minus one widens it
// by 1 / 0.8 = 1.25, undoing one notch in.
constexpr double kWheelStep = 0.8;      // span kept per wheel notch
constexpr double kKeyZoom = 0.5;        // span kept per zoom key
constexpr double kKeyPanShare = 0.1;    // share of the view an arrow key moves it
constexpr double kValuePadding = 0.05;  // share of the value range left free above and below
constexpr double kFlatPadding = 0.01;   // share of a single value left free around it

constexpr ChartColor kWhite{255, 255, 255};
constexpr ChartColor kText{40, 40, 40};
constexpr ChartColor kFaintText{150, 150, 150};
constexpr ChartColor kGrid{232, 232, 232};
constexpr ChartColor kFrame{160, 160, 160};
constexpr ChartColor kStripGround{246, 246, 246};
constexpr ChartColor kCursor{120, 120, 120};
constexpr ChartColor kCursorRingColor{60, 60, 60};
constexpr ChartColor kReadoutGround{255, 255, 255, 235};
constexpr ChartColor kReadoutBorder{170, 170, 170};
constexpr ChartColor kBandFill{70, 130, 220, 40};
constexpr ChartColor kBandBorder{70, 130, 220};

const char* const kEmptyNote = "這個記錄檔沒有記錄。";
const char* const kOneRecordNote = "這個記錄檔只有一筆記錄。";

// layOut measures these same texts that paintChart draws, so a changed name moves the layout with
// it.
const char* nameOf(ChartSeries series) {
    switch (series) {
        case ChartSeries::Band:
            return "Min Value – Max Value";
        case ChartSeries::Average:
            return "Avg Value";
        case ChartSeries::Last:
            return "Last Value";
        case ChartSeries::Marks:
            return "E: X";
        case ChartSeries::Alarm:
            return "AL";
        case ChartSeries::Quality:
            return "Q";
        case ChartSeries::P:
        case ChartSeries::Count:
            break;
    }
    return "P";
}

// The strips from top to bottom. ChartLayout::strips goes by the same indices, so the two must
// agree in order and length.
constexpr ChartSeries kStrips[] = {ChartSeries::Marks, ChartSeries::Alarm, ChartSeries::Quality,
                                   ChartSeries::P};

// Count is no valid index here: the methods that take a series from a caller turn it away first.
int indexOf(ChartSeries series) {
    return static_cast<int>(series);
}

// The list's text of a cell, without the padding that aligns its column.
std::string_view cellText(const LogRowTexts& row, int column) {
    // The result points into row and is valid only as long as row is. A cell of nothing but spaces
    // gives an empty text.
    std::string_view text = row.szTexts[column];
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && text.back() == ' ') {
        text.remove_suffix(1);
    }
    return text;
}

// The lines point into text, which must outlive them. An empty text gives one empty line, and so
// does the end of a text after its last line break, because the loop still runs at text.size().
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

// Where the chart's parts lie for the current size and view.
struct ChartLayout {
    // On whole pixels: layOut rounds its origin and size, as the columns of ChartPlot need.
    ChartRect plot;
    std::array<ChartRect, 4> strips;                  // of kStrips; empty for a strip the log lacks
    std::array<ChartRect, kChartSeriesCount> legend;  // empty for a series the log lacks
    std::vector<ValueTick> valueTicks;
    std::vector<TimeTick> timeTicks;
    // Top of the first of two rows; the second holds the contexts of the ticks that have one.
    double timeLabelTop = 0;
    double titleHeight = 0;  // of a picture's title line
};

LogChart::LogChart(const ChartTextMetrics& metrics)
    : m_metrics(metrics),
      m_plot(std::make_unique<ChartPlot>()),
      m_layout(std::make_unique<ChartLayout>()) {
    m_shown.fill(true);
    m_plot->setShown(m_shown);
    // Gives a layout even before there is a series, so the painting and the rectangle queries have
    // something to work from.
    refresh();
}

// Defined here because unique_ptr must see the whole of ChartLayout to delete it, and that type is
// complete only in this place.
LogChart::~LogChart() = default;

void LogChart::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    // The highlight, the hover, a drag and the zoom band all refer to the old records or view.
    // They must be gone before resetView, whose refresh looks up the readout in the new series;
    // without a hover it drops the old one.
    m_highlight.reset();
    m_shown.fill(true);
    m_plot->setShown(m_shown);
    m_plot->setSeries(m_series);
    m_hover.reset();
    m_dragButton.reset();
    m_band = {};
    resetView();
}

void LogChart::resize(int width, int height) {
    if (width != m_width || height != m_height) {
        // At least one pixel each way, so that later sizes stay positive.
        m_width = std::max(width, 1);
        m_height = std::max(height, 1);
        refresh();
    }
}

void LogChart::setScale(double scale) {
    // Zero, negative and NaN scales fail the first test and are ignored.
    if (scale > 0 && scale != m_scale) {
        m_scale = scale;
        refresh();
    }
}

// Tells what the log offers, not what is switched on. The last values and the marks are there for
// any log, the band and the average only for a summary, and a flag's strip only when the log has
// that flag.
bool LogChart::hasSeries(ChartSeries series) const {
    switch (series) {
        case ChartSeries::Band:
        case ChartSeries::Average:
            return m_series && m_series->isSummary();
        case ChartSeries::Last:
        case ChartSeries::Marks:
            return true;
        case ChartSeries::Alarm:
            return m_series && m_series->hasFlag(LogFlag::Alarm);
        case ChartSeries::Quality:
            return m_series && m_series->hasFlag(LogFlag::Quality);
        case ChartSeries::P:
            return m_series && m_series->hasFlag(LogFlag::P);
        case ChartSeries::Count:
            break;
    }
    return false;
}

void LogChart::setSeriesShown(ChartSeries series, bool shown) {
    // Count is tested first, since it must not reach the array.
    if (series == ChartSeries::Count || m_shown[indexOf(series)] == shown) {
        return;
    }
    m_shown[indexOf(series)] = shown;
    m_plot->setShown(m_shown);
    // A full refresh and not just a repaint, because the fitted value range depends on the series
    // shown.
    refresh();
}

bool LogChart::isSeriesShown(ChartSeries series) const {
    return series != ChartSeries::Count && m_shown[indexOf(series)];
}

std::optional<size_t> LogChart::highlight() const {
    return m_highlight;
}

void LogChart::resetView() {
    // Lets refresh fit the value range to the data again.
    m_valuesHeld = false;
    const auto [first, last] = timeBounds();
    setTimes(first, last);
}

void LogChart::showTimes(double from, double to) {
    m_valuesHeld = false;
    setTimes(from, to);
}

void LogChart::showValues(double low, double high) {
    // Without a positive, finite height valueAt and the value ticks would have no usable scale;
    // such a range is dropped and the old one stays. A band drawn with no height ends here too.
    if (high > low && std::isfinite(low) && std::isfinite(high)) {
        m_valuesHeld = true;
        m_low = low;
        m_high = high;
        refresh();
    }
}

// Scales the distances from the anchor to both ends of the view, so the anchor keeps its place on
// screen. With 0 to 100 visible, a factor of 0.5 around 25 gives 12.5 to 62.5: the anchor stays a
// quarter of the way in. The test is written so that NaN is turned away along with zero and
// negative factors.
void LogChart::zoom(double factor, std::optional<double> anchor) {
    if (!(factor > 0)) {
        return;
    }
    if (!anchor) {
        // Around the record the list points at while it is in view: it stays in view.
        const double highlighted = m_highlight ? m_series->time(*m_highlight) + 0.5 : -1;
        anchor = m_highlight && highlighted >= m_from && highlighted < m_to ? highlighted
                                                                            : (m_from + m_to) / 2;
    }
    // A pointer over the margins gives a time outside the view; the nearer end serves instead.
    const double at = std::clamp(*anchor, m_from, m_to);
    const double from = at - (at - m_from) * factor;
    const double to = at + (m_to - at) * factor;
    // At the deepest zoom the end is pushed out from the start, and setTimes then keeps the view
    // inside the log.
    setTimes(from, std::max(to, from + kMinimumSpan));
}

// A position outside the log takes the highlight away, with a repaint only if there was one.
void LogChart::showRecord(size_t position) {
    if (!m_series || position >= m_series->size()) {
        if (m_highlight) {
            m_highlight.reset();
            changed();
        }
        return;
    }
    m_highlight = position;
    const double time = m_series->time(position);
    // A record already in view moves nothing. Otherwise the view keeps its span and centres on the
    // record, as far as setTimes allows at the ends of the log. That path reports the change
    // through refresh, so only the other one has to call changed.
    if (time < m_from || time >= m_to) {
        const double span = m_to - m_from;
        setTimes(time - span / 2, time + span / 2);
    } else {
        changed();
    }
}

std::pair<size_t, size_t> LogChart::visibleRecords() const {
    if (!m_series) {
        return {0, 0};
    }
    const LogSeries::Times times = m_series->times();
    const size_t first = firstAtOrAfter(times, 0, m_series->size(), m_from);
    // The end is excluded, as in the columns, so a record at exactly m_to is not visible.
    return {first, firstAtOrAfter(times, first, m_series->size(), m_to)};
}

std::pair<double, double> LogChart::timeBounds() const {
    // Columns take the times [from, to): the last record's second still belongs to the view.
    double first = 0, last = 60;
    // Without records the bounds stay at 0 to 60, a valid span for the arithmetic that follows. A
    // single record at 1000 gives 1000 to 1001, which is widened around 1000.5 to 970.5 to 1030.5.
    if (m_series && m_series->size() > 0) {
        first = m_series->time(0);
        last = m_series->time(m_series->size() - 1) + 1.0;
    }
    // A single time still gets a minute around it.
    if (last - first < kMinimumSpan) {
        const double middle = (first + last) / 2;
        first = middle - 30;
        last = middle + 30;
    }
    return {first, last};
}

void LogChart::setTimes(double from, double to) {
    // Nothing moves outside the records.
    const auto [first, last] = timeBounds();
    // The span is limited first, then the start, so a view pushed past an end keeps its width.
    // With bounds 0 to 100, asking for 80 to 120 gives a span of 40 and a start held at 60, thus
    // 60 to 100.
    const double span = std::clamp(to - from, kMinimumSpan, last - first);
    from = std::clamp(from, first, last - span);
    m_from = from;
    m_to = from + span;
    refresh();
}

// Works from the outside in: the rows below the plot fix its height, the height fixes the number
// of value ticks, the width of their labels fixes the left margin, and only then are the plot's
// width and the time ticks known. It reads m_low, m_high, m_from and m_to, so it must run again
// after any of them changes.
void LogChart::layOut() {
    ChartLayout& l = *m_layout;
    const double s = m_scale;
    const double line = m_metrics.lineHeight(ChartFont::Label);
    const double pad = std::round(kPad * s);
    const double tick = std::round(kTick * s);
    const bool records = m_series && m_series->size() > 0;

    double digit = 1;
    // The widest of the characters in a date or time stands for each of them, so the margins do
    // not shift as the labels change.
    for (char c : std::string_view("0123456789/:")) {
        digit = std::max(digit, m_metrics.textWidth(std::string_view(&c, 1), ChartFont::Label));
    }
    const int digitPixels = static_cast<int>(std::ceil(digit));
    // A time label is centred on its tick: half a date reaches past either end of the plot.
    const double halfDate = std::ceil(10 * digit / 2);

    int stripCount = 0;
    for (ChartSeries strip : kStrips) {
        // Adds 0 or 1. Strips the log lacks take up no height, whereas one that is merely switched
        // off keeps its row.
        stripCount += hasSeries(strip) && records;
    }
    const double stripRow = std::round(std::max(7 * s, line * 0.8));
    const double strips = stripCount > 0 ? std::round(kStripGap * s) + stripCount * stripRow : 0;
    const double timeLabels = tick + 2 * line + std::round(2 * s);
    const double legend = line + 2 * std::round(4 * s);
    const double top = pad;
    const double bottom = strips + timeLabels + legend;
    // With a scale of 1, a label line of 15 pixels and four strips, the strips take 4 + 4 * 12 =
    // 52, the time labels 4 + 30 + 2 = 36 and the legend 15 + 8 = 23. A height of 620 then leaves
    // 620 - 8 - 111 = 501 for the plot. In a tiny window one row remains, so nothing divides by
    // zero.
    const double plotHeight = std::max(1.0, std::floor(m_height - top - bottom));

    l.valueTicks.clear();
    if (records) {
        l.valueTicks = makeValueTicks(
            m_low, m_high, std::max(2, static_cast<int>(plotHeight / (kValueTickSpacing * s))));
    }
    double labels = 0;
    for (const ValueTick& t : l.valueTicks) {
        labels = std::max(labels, m_metrics.textWidth(t.label, ChartFont::Label));
    }
    // The strips' names stand in the same margin as the value labels, so the widest of both
    // counts.
    for (ChartSeries strip : kStrips) {
        if (hasSeries(strip) && records) {
            labels = std::max(labels, m_metrics.textWidth(nameOf(strip), ChartFont::Label));
        }
    }
    // The second part makes room for half a date label at the left end of the plot when the value
    // labels are short.
    const double left =
        std::ceil(std::max(pad + labels + tick + std::round(3 * s), halfDate + pad / 2));
    const double right = std::ceil(halfDate + std::round(6 * s));
    l.plot = {left, top, std::max(1.0, std::floor(m_width - left - right)), plotHeight};

    l.strips = {};
    double y = l.plot.bottom() + (stripCount > 0 ? std::round(kStripGap * s) : 0);
    for (size_t i = 0; i < std::size(kStrips); ++i) {
        if (hasSeries(kStrips[i]) && records) {
            // The row is a little lower than its pitch, which leaves a line between neighbouring
            // strips.
            l.strips[i] = {l.plot.left, y, l.plot.width, stripRow - std::max(1.0, std::round(s))};
            y += stripRow;
        }
    }
    l.timeLabelTop = l.plot.bottom() + strips + tick;
    l.timeTicks.clear();
    if (records) {
        // The narrower margin, less 2 pixels, limits how far a time label may reach past the ends
        // of the plot.
        const int overhang = static_cast<int>(std::max(0.0, std::min(left, right) - 2));
        l.timeTicks =
            makeTimeTicks(m_from, m_to, static_cast<int>(l.plot.width), digitPixels, overhang);
    }

    // The legend, centred in one row below the time labels.
    const double swatch = std::round(kLegendSwatch * s);
    const double gap = std::round(kLegendGap * s);
    double total = 0;
    std::array<double, kChartSeriesCount> widths{};
    for (int i = 0; i < kChartSeriesCount; ++i) {
        const auto series = static_cast<ChartSeries>(i);
        if (hasSeries(series)) {
            widths[i] = swatch + std::round(4 * s) +
                        std::ceil(m_metrics.textWidth(nameOf(series), ChartFont::Label));
            // The gap comes before every entry but the first, so total is the exact width of the
            // row to centre.
            total += widths[i] + (total > 0 ? gap : 0);
        }
    }
    // A legend wider than the window starts at the left padding and runs out on the right.
    double x = std::max(pad, std::floor((m_width - total) / 2));
    const double legendTop = l.timeLabelTop + 2 * line + std::round(2 * s) + std::round(4 * s);
    l.legend = {};
    for (int i = 0; i < kChartSeriesCount; ++i) {
        // A width of zero marks a series the log lacks. Its rectangle stays empty, and hit tests
        // and painting skip it.
        if (widths[i] > 0) {
            l.legend[i] = {x, legendTop, widths[i], line};
            x += widths[i] + gap;
        }
    }
    l.titleHeight = std::ceil(m_metrics.lineHeight(ChartFont::Title) + 2 * pad);
}

// Every change of size, scale, times, values or series shown comes through here. The order
// matters: setTimes must aggregate before valueRange can be asked, and setFrame and the readout
// need the final layout.
void LogChart::refresh() {
    // The value labels' width changes the plot's, which changes the aggregation: settle in
    // a few turns.
    for (int turn = 0; turn < 3; ++turn) {
        layOut();
        const double width = m_layout->plot.width;
        m_plot->setTimes(ColumnScale{m_from, m_to, static_cast<int>(width)});
        if (!m_valuesHeld) {
            double low = 0, high = 0;
            m_plot->valueRange(&low, &high);
            // Also true when nothing finite is visible, where valueRange gives low above high; the
            // plot then shows 0 to 1 plus padding.
            if (!(low <= high)) {
                low = 0;
                high = 1;
            } else if (low == high) {
                // A flat line needs some height around it. A lone value of 500 gets 1 percent, 5
                // each way, and becomes 495 to 505; a value of 20 gets the minimum of 1 and
                // becomes 19 to 21. The padding below then widens this further.
                const double pad = std::max(1.0, std::fabs(low) * kFlatPadding);
                low -= pad;
                high += pad;
            }
            const double pad = (high - low) * kValuePadding;
            m_low = low - pad;
            m_high = high + pad;
        }
        // The fitted range may bring longer or shorter value labels, so the margins are worked out
        // once more before the widths are compared.
        layOut();
        // Both widths are whole pixels, so an exact comparison holds. Equal widths mean the
        // aggregated columns match the plot.
        if (m_layout->plot.width == width) {
            break;
        }
    }
    m_plot->setFrame(PlotFrame{m_layout->plot, m_low, m_high}, m_scale);
    updateReadout();
    // Needed even if updateReadout has already reported a change, since that happens only when the
    // readout itself moved.
    changed();
}

ChartRect LogChart::plotRect() const {
    return m_layout->plot;
}

ChartRect LogChart::stripRect(ChartSeries strip) const {
    for (size_t i = 0; i < std::size(kStrips); ++i) {
        if (kStrips[i] == strip) {
            return m_layout->strips[i];
        }
    }
    // Series drawn as lines or as the band have no strip and get an empty rectangle.
    return {};
}

ChartRect LogChart::legendRect(ChartSeries series) const {
    return series == ChartSeries::Count ? ChartRect{} : m_layout->legend[indexOf(series)];
}

double LogChart::timeAt(double x) const {
    const ChartRect& plot = m_layout->plot;
    // Not limited to the plot: an x in the margins gives a time outside the view. With the plot
    // from 60, 800 wide and showing 0 to 1000, x = 260 gives 250.
    return m_from + (x - plot.left) / plot.width * (m_to - m_from);
}

double LogChart::valueAt(double y) const {
    const ChartRect& plot = m_layout->plot;
    // y grows downwards, so the top edge is m_high.
    return m_high - (y - plot.top) / plot.height * (m_high - m_low);
}

// Goes by the last value and by the column the record falls in, so it matches the drawn line. A
// value that is not finite has no point. The position need not be in view, and the point may then
// lie outside the plot.
std::optional<ChartPoint> LogChart::pointOf(size_t position) const {
    if (!m_series || position >= m_series->size()) {
        return std::nullopt;
    }
    const float value = m_series->value(position, LogValue::Last);
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    return m_plot->frame().map({m_plot->scale().columnOf(m_series->time(position)), value});
}

std::optional<size_t> LogChart::recordAt(ChartPoint at) const {
    if (!m_series || m_series->size() == 0) {
        return std::nullopt;
    }
    const double reach = kPickRadius * m_scale;
    // The plot is widened by the reach, so that points on its very edge can be hit from just
    // outside.
    if (!m_layout->plot.adjusted(-reach, -reach, reach, reach).contains(at)) {
        return std::nullopt;
    }
    // Searches the points drawn, not all the records: where a column holds many, only those kept
    // by the aggregation can be found.
    const std::optional<ChartPlot::DrawnPoint> point = m_plot->nearestPoint(at);
    if (!point || point->distance > reach) {
        return std::nullopt;
    }
    return point->position;
}

std::string LogChart::recordText(const LogSeries& series, size_t position) {
    LogRowTexts row;
    // Takes the texts the list shows, so both agree on format and rounding. The columns appear in
    // the readout's order, not the list's: 1 first, then the values from 3 to 6, and the flags of
    // column 2 last.
    series.table()->FormatRow(series.fileIndex(position), row);
    std::string text(cellText(row, 1));
    text += "\nLast Value ";
    text += cellText(row, 3);
    if (series.isSummary()) {
        text += "   Max Value ";
        text += cellText(row, 4);
        text += "   Min Value ";
        text += cellText(row, 5);
        text += "   Avg Value ";
        text += cellText(row, 6);
    }
    text += "\nAL Q P E ";
    text += cellText(row, 2);
    return text;
}

std::optional<size_t> LogChart::readoutRecord() const {
    return m_readoutRecord;
}

std::string LogChart::readoutText() const {
    return m_readoutRecord ? m_readoutText : std::string();
}

ChartRect LogChart::readoutRect() const {
    return m_readoutRecord ? m_readoutRect : ChartRect{};
}

// Finds the drawn point nearest to the pointer, at any distance while the pointer is over the plot
// or just beside it; recordAt, by contrast, wants it within the pick radius. While a zoom band is
// drawn there is no readout.
void LogChart::updateReadout() {
    std::optional<size_t> record;
    std::optional<ChartPlot::DrawnPoint> point;
    if (m_hover && m_series && m_series->size() > 0 && !m_band.width) {
        const double reach = kPickRadius * m_scale;
        if (m_layout->plot.adjusted(-reach, -reach, reach, reach).contains(*m_hover)) {
            point = m_plot->nearestPoint(*m_hover);
        }
    }
    if (!point) {
        if (m_readoutRecord) {
            m_readoutRecord.reset();
            m_readoutPoint.reset();
            changed();
        }
        return;
    }
    // The same record counts as moved when its point has shifted, for instance after a zoom, as
    // the box must then be placed again. Formatting the text and placing the box are skipped while
    // both are unchanged.
    const bool moved = m_readoutRecord != point->position || !m_readoutPoint ||
                       m_readoutPoint->x != point->at.x || m_readoutPoint->y != point->at.y;
    m_readoutRecord = point->position;
    m_readoutPoint = point->at;
    if (moved) {
        m_readoutText = recordText(*m_series, point->position);
        placeReadout(point->at);
        changed();
    }
}

// The readout's box goes beside its point, where it covers no part of the lines near the
// point; where every place covers some, where it covers least.
void LogChart::placeReadout(ChartPoint point) {
    const double s = m_scale;
    const double line = m_metrics.lineHeight(ChartFont::Label);
    const double padding = std::round(kReadoutPadding * s);
    double textWidth = 0;
    const std::vector<std::string_view> lines = splitLines(m_readoutText);
    for (std::string_view text : lines) {
        textWidth = std::max(textWidth, m_metrics.textWidth(text, ChartFont::Label));
    }
    const double w = std::ceil(textWidth + 2 * padding);
    const double h = std::ceil(lines.size() * line + 2 * padding);
    const ChartRect& plot = m_layout->plot;
    const double d = std::round(kReadoutOffset * s);
    const double inset = std::round(6 * s);
    const ChartPoint candidates[] = {
        {point.x + d, point.y - d - h},
        {point.x - d - w, point.y - d - h},
        {point.x + d, point.y + d},
        {point.x - d - w, point.y + d},
        {plot.left + inset, plot.top + inset},
        {plot.right() - inset - w, plot.top + inset},
        {plot.left + inset, plot.bottom() - inset - h},
        {plot.right() - inset - w, plot.bottom() - inset - h},
    };
    const double ring = (kCursorRing + 3) * s;
    const ChartRect around{point.x - ring, point.y - ring, 2 * ring, 2 * ring};
    double bestCost = std::numeric_limits<double>::infinity();
    for (const ChartPoint& c : candidates) {
        ChartRect box{std::floor(c.x), std::floor(c.y), w, h};
        // Shifts the box back into the plot. If it is larger than the plot, the left and top edges
        // win, so the start of the text stays visible.
        box.left = std::max(plot.left, std::min(box.left, plot.right() - w));
        box.top = std::max(plot.top, std::min(box.top, plot.bottom() - h));
        // Far more than any count of covered pixels, so a box over the point itself is chosen only
        // if all the others cover it too.
        double cost = box.intersects(around) ? 1e9 : 0;
        const int first = static_cast<int>(box.left - plot.left);
        const int last = static_cast<int>(box.right() - plot.left);
        for (int column = std::max(first, 0); column < last; ++column) {
            const auto [top, bottom] = m_plot->coveredRows(column);
            // Rows are inclusive, hence the + 1: rows 100 to 109 under a box from 95 to 145 give
            // 110 - 100 = 10. A column with nothing drawn has top above bottom and never gives
            // more than zero.
            const double overlap =
                std::min<double>(bottom + 1, box.bottom()) - std::max<double>(top, box.top);
            cost += std::max(0.0, overlap);
        }
        if (cost < bestCost) {
            bestCost = cost;
            m_readoutRect = box;
        }
        if (cost == 0) {
            break;
        }
    }
}

void LogChart::toggleLegendAt(ChartPoint at) {
    for (int i = 0; i < kChartSeriesCount; ++i) {
        const ChartRect& entry = m_layout->legend[i];
        if (entry.width > 0 && entry.contains(at)) {
            const auto series = static_cast<ChartSeries>(i);
            setSeriesShown(series, !isSeriesShown(series));
            return;
        }
    }
}

// Returns whether the chart takes the press. The middle button pans from anywhere, the left one
// starts a click or a band only on the plot and its surroundings, and a legend entry switches at
// once on the press.
bool LogChart::mousePress(ChartButton button, ChartPoint at, unsigned modifiers) {
    if (button == ChartButton::Right) {
        return false;
    }
    m_pressAt = at;
    m_pressModifiers = modifiers;
    // A drag is always worked out from the view at the press, not from the previous move. So
    // rounding does not add up, and moving back to the start restores the view even after it was
    // stopped at an end of the log.
    m_pressFrom = m_from;
    m_pressTo = m_to;
    m_pressLow = m_low;
    m_pressHigh = m_high;
    m_pressOnLegend = false;
    m_dragButton.reset();
    if (button == ChartButton::Middle) {
        m_dragButton = button;
        return true;
    }
    const double reach = kPickRadius * m_scale;
    if (m_layout->plot.adjusted(-reach, -reach, reach, reach).contains(at)) {
        m_dragButton = button;
        return true;
    }
    for (const ChartRect& entry : m_layout->legend) {
        if (entry.width > 0 && entry.contains(at)) {
            // Remembered so that the double click that follows two quick presses does not also
            // reset the view.
            m_pressOnLegend = true;
            toggleLegendAt(at);
            return true;
        }
    }
    return false;
}

void LogChart::mouseMove(ChartPoint at, unsigned modifiers) {
    m_hover = at;
    const ChartRect& plot = m_layout->plot;
    if (m_dragButton == ChartButton::Middle) {
        const double dx = at.x - m_pressAt.x;
        const double dy = at.y - m_pressAt.y;
        const double perPixel = (m_pressTo - m_pressFrom) / plot.width;
        // A purely horizontal drag leaves the fitted range alone. Once it is held, a return to the
        // starting row must still be followed, though dy is 0 again.
        if (dy != 0 || m_valuesHeld) {
            const double perRow = (m_pressHigh - m_pressLow) / plot.height;
            m_valuesHeld = true;
            // The data follow the pointer: with 0 to 100 on 400 rows, 40 rows down give 10 to 110.
            m_low = m_pressLow + dy * perRow;
            m_high = m_pressHigh + dy * perRow;
        }
        // Also refreshes, so the new value range needs no call of its own. Moving right shows
        // earlier times, hence the minus.
        setTimes(m_pressFrom - dx * perPixel, m_pressTo - dx * perPixel);
        return;
    }
    if (m_dragButton == ChartButton::Left &&
        std::fabs(at.x - m_pressAt.x) + std::fabs(at.y - m_pressAt.y) >= kDragThreshold * m_scale) {
        // The pointer may leave the plot during the drag, but the band may not.
        const double left = std::clamp(std::min(at.x, m_pressAt.x), plot.left, plot.right());
        const double right = std::clamp(std::max(at.x, m_pressAt.x), plot.left, plot.right());
        double top = plot.top;
        double bottom = plot.bottom();
        // Shift, held at the press or now, selects values as well as times; without it the band
        // spans the full height of the plot.
        if ((modifiers | m_pressModifiers) & kChartShift) {
            top = std::clamp(std::min(at.y, m_pressAt.y), plot.top, plot.bottom());
            bottom = std::clamp(std::max(at.y, m_pressAt.y), plot.top, plot.bottom());
        }
        m_band = {left, top, right - left, bottom - top};
        changed();
    }
    updateReadout();
}

std::optional<uint32_t> LogChart::mouseRelease(ChartButton button, ChartPoint at,
                                               unsigned modifiers) {
    // Ignores the release of a button that began no drag here, such as one pressed on the legend.
    if (!m_dragButton || button != *m_dragButton) {
        return std::nullopt;
    }
    m_dragButton.reset();
    if (button != ChartButton::Left) {
        return std::nullopt;
    }
    // The height counts as well: a drag straight down makes a band without width, which should
    // neither zoom nor pass for a click.
    if (m_band.width > 0 || m_band.height > 0) {
        const ChartRect band = m_band;
        // Taken away before showTimes, whose refresh would otherwise find no readout because of
        // it.
        m_band = {};
        changed();
        if (band.width >= kDragThreshold * m_scale) {
            const bool values = (modifiers | m_pressModifiers) & kChartShift;
            // Read before showTimes, which fits a new value range and would change what these rows
            // stand for.
            const double low = valueAt(band.bottom());
            const double high = valueAt(band.top);
            showTimes(timeAt(band.left), timeAt(band.right()));
            // Must come after showTimes, which gives the held range up.
            if (values) {
                showValues(low, high);
            }
        }
        // A band too narrow to zoom has caused no refresh, so the readout it hid is brought back
        // here.
        updateReadout();
        return std::nullopt;
    }
    const std::optional<size_t> record = recordAt(at);
    if (!record) {
        return std::nullopt;
    }
    // The caller counts records as the file does, not by time.
    return m_series->fileIndex(*record);
}

void LogChart::mouseDoubleClick(ChartButton button, ChartPoint at) {
    if (button == ChartButton::Left && !m_pressOnLegend &&
        !std::any_of(m_layout->legend.begin(), m_layout->legend.end(),
                     [&](const ChartRect& r) { return r.width > 0 && r.contains(at); })) {
        resetView();
    }
}

void LogChart::mouseLeave() {
    m_hover.reset();
    updateReadout();
}

void LogChart::wheel(ChartPoint at, double notches, unsigned) {
    if (notches == 0) {
        return;
    }
    // Set before the zoom, so that the refresh within it already reads out the point now under the
    // pointer.
    m_hover = at;
    const bool held = m_valuesHeld;
    zoom(std::pow(kWheelStep, notches), timeAt(at.x));
    m_valuesHeld = held;
}

bool LogChart::key(ChartKey key, unsigned) {
    const double span = m_to - m_from;
    const double rows = m_high - m_low;
    switch (key) {
        case ChartKey::Home:
            resetView();
            break;
        case ChartKey::Left:
            setTimes(m_from - span * kKeyPanShare, m_to - span * kKeyPanShare);
            break;
        case ChartKey::Right:
            setTimes(m_from + span * kKeyPanShare, m_to + span * kKeyPanShare);
            break;
        case ChartKey::Up:
            // Moves the view up by a tenth of its height, and showValues holds the range from then
            // on, until Home or another reset fits it again.
            showValues(m_low + rows * kKeyPanShare, m_high + rows * kKeyPanShare);
            break;
        case ChartKey::Down:
            showValues(m_low - rows * kKeyPanShare, m_high - rows * kKeyPanShare);
            break;
        case ChartKey::ZoomIn:
        case ChartKey::PageUp:
            zoom(kKeyZoom);
            break;
        case ChartKey::ZoomOut:
        case ChartKey::PageDown:
            // Twice the span, so one key exactly undoes the other away from the limits of the log.
            zoom(1 / kKeyZoom);
            break;
    }
    return true;
}

void LogChart::paint(ChartCanvas& canvas) const {
    canvas.fillRect({0, 0, static_cast<double>(m_width), static_cast<double>(m_height)}, kWhite);
    paintChart(canvas, true);
}

int LogChart::pictureHeight() const {
    return m_height + static_cast<int>(m_layout->titleHeight);
}

void LogChart::paintPicture(ChartCanvas& canvas, std::string_view title) const {
    const double titleHeight = m_layout->titleHeight;
    canvas.fillRect({0, 0, static_cast<double>(m_width), m_height + titleHeight}, kWhite);
    const double pad = std::round(kPad * m_scale);
    canvas.drawText({pad, pad}, title, ChartFont::Title, kText);
    // The chart is laid out from 0, so the canvas is moved below the title rather than the layout,
    // and moved back afterwards.
    canvas.translate(0, titleHeight);
    // A picture carries the highlighted record but neither the readout nor a zoom band, which
    // belong to the pointer.
    paintChart(canvas, false);
    canvas.translate(0, -titleHeight);
}

std::string LogChart::pictureTitle(std::string_view logPath) const {
    const size_t slash = logPath.find_last_of("/\\");
    std::string title(slash == std::string_view::npos ? logPath : logPath.substr(slash + 1));
    if (m_series && m_series->size() > 0) {
        title += "    ";
        title += formatDateTime(m_from);
        title += " – ";
        // The end of the view is excluded, so the last second shown is named: both 100 and 99.5
        // give 99.
        title += formatDateTime(std::max(m_from, std::ceil(m_to) - 1));
    }
    return title;
}

// The order is the stacking: grid, cursor line, data, frame, strips, legend, notes, and on top the
// readout and the zoom band.
void LogChart::paintChart(ChartCanvas& canvas, bool cursor) const {
    const ChartLayout& l = *m_layout;
    const ChartRect& plot = l.plot;
    const double s = m_scale;
    const double line = m_metrics.lineHeight(ChartFont::Label);
    const double tick = std::round(kTick * s);
    const double thin = std::max(1.0, std::round(s));
    const PlotFrame& frame = m_plot->frame();

    // The grid and the ticks' labels.
    std::vector<ChartLine> grid;
    std::vector<ChartLine> ticks;
    for (const ValueTick& t : l.valueTicks) {
        // Only y is wanted, so any column will do. Going through the frame puts the tick exactly
        // where the data draw that value.
        const double y = frame.map({0, static_cast<float>(t.value)}).y;
        if (y < plot.top || y > plot.bottom()) {
            continue;
        }
        grid.push_back({{plot.left, y}, {plot.right(), y}});
        ticks.push_back({{plot.left - tick, y}, {plot.left, y}});
        const double width = m_metrics.textWidth(t.label, ChartFont::Label);
        canvas.drawText({plot.left - tick - std::round(3 * s) - width, y - line / 2}, t.label,
                        ChartFont::Label, kText);
    }
    const double axisBottom = l.timeLabelTop - tick;
    for (const TimeTick& t : l.timeTicks) {
        // Snapped to the middle of a pixel column, where the data's points lie too.
        const double x =
            std::floor(plot.left + (t.time - m_from) / (m_to - m_from) * plot.width) + 0.5;
        if (x < plot.left || x > plot.right()) {
            continue;
        }
        grid.push_back({{x, plot.top}, {x, plot.bottom()}});
        ticks.push_back({{x, axisBottom}, {x, axisBottom + tick}});
        const double labelWidth = m_metrics.textWidth(t.label, ChartFont::Label);
        canvas.drawText({x - labelWidth / 2, l.timeLabelTop}, t.label, ChartFont::Label, kText);
        if (!t.context.empty()) {
            const double contextWidth = m_metrics.textWidth(t.context, ChartFont::Label);
            canvas.drawText({x - contextWidth / 2, l.timeLabelTop + line}, t.context,
                            ChartFont::Label, kText);
        }
    }
    canvas.setAntialiasing(false);
    canvas.drawLines(grid, kGrid, thin);
    canvas.drawLines(ticks, kFrame, thin);

    // The cursor's line under the data, which it must not hide.
    const bool readout = cursor && m_readoutRecord && m_readoutPoint;
    if (readout) {
        canvas.setClip(plot);
        canvas.drawLines(std::vector<ChartLine>{{{m_readoutPoint->x, plot.top},
                                                 {m_readoutPoint->x, plot.bottom()}}},
                         kCursor, thin, ChartPen::Dash);
        canvas.resetClip();
    }
    m_plot->paint(canvas, m_highlight);
    // Half a pixel outside the plot, so a thin frame does not cover the first or last column.
    canvas.drawRect({plot.left - 0.5, plot.top - 0.5, plot.width + 1, plot.height + 1}, kFrame,
                    thin);

    // The strips: a row each for the marks and the flags the log has.
    for (size_t i = 0; i < std::size(kStrips); ++i) {
        const ChartRect& row = l.strips[i];
        if (row.height <= 0) {
            continue;
        }
        canvas.fillRect(row, kStripGround);
        if (isSeriesShown(kStrips[i])) {
            m_plot->paintStrip(canvas, kStrips[i], row);
        }
        const char* name = nameOf(kStrips[i]);
        const double width = m_metrics.textWidth(name, ChartFont::Label);
        canvas.drawText(
            {plot.left - tick - std::round(3 * s) - width, row.top + row.height / 2 - line / 2},
            name, ChartFont::Label,
            isSeriesShown(kStrips[i]) ? ChartPlot::colorOf(kStrips[i]) : kFaintText);
    }

    // The legend: a sample of each series and its name; a hidden one faint and struck out.
    for (int i = 0; i < kChartSeriesCount; ++i) {
        const ChartRect& entry = l.legend[i];
        if (entry.width <= 0) {
            continue;
        }
        const auto series = static_cast<ChartSeries>(i);
        const bool shown = isSeriesShown(series);
        ChartColor color = ChartPlot::colorOf(series);
        if (!shown) {
            // Multiplied before the division, since 2 / 5 in whole numbers is 0; an opaque 255
            // becomes 102.
            color.alpha = static_cast<uint8_t>(color.alpha * 2 / 5);
        }
        const double swatch = std::round(kLegendSwatch * s);
        const double middle = std::floor(entry.top + entry.height / 2);
        // Each sample resembles its series: a block for the band, a bar for a line, thicker for
        // the average, and an upright tick for the strips.
        if (series == ChartSeries::Band) {
            canvas.fillRect({entry.left, middle - std::round(4 * s), swatch, std::round(9 * s)},
                            color);
        } else if (series == ChartSeries::Average || series == ChartSeries::Last) {
            const double width = series == ChartSeries::Average ? 2 * thin : thin;
            canvas.fillRect({entry.left, middle - std::floor(width / 2), swatch, width}, color);
        } else {
            canvas.fillRect({entry.left + swatch / 2 - 2 * thin, middle - std::round(5 * s),
                             4 * thin, std::round(10 * s)},
                            color);
        }
        const double textLeft = entry.left + swatch + std::round(4 * s);
        canvas.drawText({textLeft, entry.top}, nameOf(series), ChartFont::Label,
                        shown ? kText : kFaintText);
        if (!shown) {
            const double width = m_metrics.textWidth(nameOf(series), ChartFont::Label);
            canvas.fillRect({textLeft, middle, width, thin}, kFaintText);
        }
    }

    // A log without records, or with one, says so rather than leave the plot to puzzle.
    if (m_series && m_series->size() <= 1) {
        const char* note = m_series->size() == 0 ? kEmptyNote : kOneRecordNote;
        const double width = m_metrics.textWidth(note, ChartFont::Label);
        const double y =
            m_series->size() == 0 ? plot.top + plot.height / 2 : plot.top + plot.height / 4;
        canvas.drawText({plot.left + (plot.width - width) / 2, y - line / 2}, note,
                        ChartFont::Label, kText);
    }

    if (readout) {
        canvas.setAntialiasing(true);
        canvas.drawEllipse(*m_readoutPoint, kCursorRing * s, kCursorRingColor, 1.5 * s);
        canvas.setAntialiasing(false);
        canvas.fillRect(m_readoutRect, kReadoutGround);
        canvas.drawRect({m_readoutRect.left + 0.5, m_readoutRect.top + 0.5, m_readoutRect.width - 1,
                         m_readoutRect.height - 1},
                        kReadoutBorder, thin);
        const double padding = std::round(kReadoutPadding * s);
        double y = m_readoutRect.top + padding;
        for (std::string_view text : splitLines(m_readoutText)) {
            canvas.drawText({m_readoutRect.left + padding, y}, text, ChartFont::Label, kText);
            y += line;
        }
    }
    if (cursor && m_band.width > 0) {
        canvas.fillRect(m_band, kBandFill);
        canvas.drawRect(m_band, kBandBorder, thin);
    }
}
