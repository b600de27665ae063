#include "chart/ChartPlot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Points far outside the plot are pulled in along their segment: a painter's fixed point
// would overflow on the coordinates of a neighbour years away.
constexpr double kMargin = 4;

ChartPoint clip(ChartPoint outside, ChartPoint inside, double left, double right) {
    const double x = outside.x < left ? left : right;
    const double t = (x - inside.x) / (outside.x - inside.x);
    return {x, inside.y + t * (outside.y - inside.y)};
}

// Rings on the marked points only while the visible marks are this many pixels apart on
// average, and never two rings in one cell of as many pixel columns.
constexpr int kRingSpacing = 10;
constexpr double kRingRadius = 4.5;
// A dot on every point while the visible records are this many pixels apart on average.
constexpr int kPointSpacing = 6;
constexpr double kDotRadius = 2.5;
constexpr double kHighlightRadius = 6;
// Markers on points at the plot's edges are drawn whole, past the edge.
constexpr double kMarkerMargin = kHighlightRadius + 2;
// A strip's column with at most this many flagged records shows each as a tick; with more,
// as a tint as dense as their share of the column's records.
constexpr uint32_t kFewPerColumn = 3;

int stripIndex(ChartSeries strip) {
    return static_cast<int>(strip) - static_cast<int>(ChartSeries::Marks);
}

}  // namespace

ChartPoint PlotFrame::map(const ColumnPoint& p) const {
    const double span = valueHigh - valueLow;
    // Points sit on pixel centres, so a segment's ends fall on the same pixels whichever
    // points of a column it joins.
    const double y = plot.top + (valueHigh - p.value) / (span > 0 ? span : 1) * plot.height;
    return {plot.left + p.column + 0.5, std::floor(std::clamp(y, -1e6, 1e6)) + 0.5};
}

void drawColumnLine(ChartCanvas& canvas, const std::vector<ColumnPoint>& run,
                    const PlotFrame& frame, ChartColor color, double width) {
    // A line whose points share a column covers exactly the span between its lowest and
    // highest point there; drawn so, the result cannot depend on the order of the points
    // inside a column, and the aggregate draws what every record draws.
    const double left = frame.plot.left - kMargin;
    const double right = frame.plot.right() + kMargin;
    std::vector<ChartLine> lines;
    lines.reserve(run.size());
    ChartPoint previous;
    for (size_t i = 0; i < run.size();) {
        const ChartPoint first = frame.map(run[i]);
        double top = first.y;
        double bottom = first.y;
        ChartPoint last = first;
        size_t j = i;
        for (; j < run.size() && run[j].column == run[i].column; ++j) {
            last = frame.map(run[j]);
            top = std::min(top, last.y);
            bottom = std::max(bottom, last.y);
        }
        if (i > 0 && !(previous.x < left && first.x < left) &&
            !(previous.x > right && first.x > right)) {
            ChartPoint from = previous;
            ChartPoint to = first;
            if (from.x < left) {
                from = clip(from, to, left, right);
            }
            if (to.x > right) {
                to = clip(to, from, left, right);
            }
            lines.push_back({from, to});
        }
        if (top != bottom && first.x >= left && first.x <= right) {
            lines.push_back({{first.x, top}, {first.x, bottom}});
        }
        previous = last;
        i = j;
    }
    if (lines.empty()) {
        const ChartPoint only = frame.map(run.front());
        if (only.x >= left && only.x <= right) {
            canvas.fillRect({only.x - 0.5, only.y - 0.5, 1, 1}, color);
        }
        return;
    }
    canvas.drawLines(lines, color, width);
}

namespace {

// Widens top and bottom (top greater than bottom: nothing yet) of each column of the plot
// to the pixel rows a run covers there. Where it has points, the rows between its highest
// and lowest; between two columns with points, the row of the segment joining them at the
// column's middle.
void coverColumnsOf(const std::vector<ColumnPoint>& run, const PlotFrame& frame,
                    std::vector<int>& top, std::vector<int>& bottom) {
    const int width = static_cast<int>(top.size());
    auto cover = [&](int column, double y) {
        const int row = static_cast<int>(std::floor(y));
        top[column] = std::min(top[column], row);
        bottom[column] = std::max(bottom[column], row);
    };
    ChartPoint previous;
    for (size_t i = 0; i < run.size();) {
        const double column = run[i].column;
        const ChartPoint first = frame.map(run[i]);
        if (i > 0) {
            // Only the plot's columns between the two: a neighbour may lie years away.
            const double from = previous.x - frame.plot.left - 0.5;
            const double slope = (first.y - previous.y) / (column - from);
            const int begin = static_cast<int>(std::clamp<double>(from + 1, 0, width));
            const int end = static_cast<int>(std::clamp<double>(column, 0, width));
            for (int c = begin; c < end; ++c) {
                cover(c, previous.y + (c - from) * slope);
            }
        }
        const bool inside = column >= 0 && column < width;
        for (; i < run.size() && run[i].column == column; ++i) {
            previous = frame.map(run[i]);
            if (inside) {
                cover(static_cast<int>(column), previous.y);
            }
        }
    }
}

}  // namespace

void drawBand(ChartCanvas& canvas, const std::vector<const std::vector<ColumnPoint>*>& edges,
              const PlotFrame& frame, ChartColor color) {
    const ChartRect& plot = frame.plot;
    const int plotTop = static_cast<int>(plot.top);
    const size_t width = static_cast<size_t>(std::max(plot.width, 0.0));
    std::vector<int> top(width, std::numeric_limits<int>::max());
    std::vector<int> bottom(width, std::numeric_limits<int>::min());
    for (const std::vector<ColumnPoint>* edge : edges) {
        coverColumnsOf(*edge, frame, top, bottom);
    }
    // Rows run across the columns that cover them: a painter fills long rows fast, while a
    // column a pixel wide costs a span per pixel. The fill is translucent, so the
    // rectangles must not overlap.
    const int rows = static_cast<int>(std::max(plot.height, 0.0));
    std::vector<int> start(static_cast<size_t>(rows));  // where the row now open began
    std::vector<ChartRect> rects;
    int openTop = 0;
    int openBottom = -1;  // the rows open after the previous column, relative to the plot
    for (size_t c = 0; c <= width; ++c) {
        int from = 0;
        int to = -1;
        if (c < width && top[c] <= bottom[c]) {
            from = std::max(top[c] - plotTop, 0);
            to = std::min(bottom[c] - plotTop, rows - 1);
        }
        if (from > to) {
            from = 0;
            to = -1;
        }
        const int column = static_cast<int>(c);
        auto close = [&](int first, int last) {
            for (int row = first; row <= last; ++row) {
                const int begin = start[static_cast<size_t>(row)];
                rects.push_back(
                    {plot.left + begin, plot.top + row, static_cast<double>(column - begin), 1});
            }
        };
        auto open = [&](int first, int last) {
            for (int row = first; row <= last; ++row) {
                start[static_cast<size_t>(row)] = column;
            }
        };
        // Only the rows that differ from the previous column's are visited.
        close(openTop, std::min(openBottom, from - 1));
        close(std::max(openTop, to + 1), openBottom);
        open(from, std::min(to, openTop - 1));
        open(std::max(from, openBottom + 1), to);
        openTop = from;
        openBottom = to;
    }
    canvas.fillRects(rects, color);
}

ChartColor ChartPlot::colorOf(ChartSeries series) {
    switch (series) {
        case ChartSeries::Band:
            return {70, 130, 220, 70};
        case ChartSeries::Average:
            return {20, 80, 170};
        case ChartSeries::Last:
            return {20, 20, 20};
        case ChartSeries::Marks:
            return {220, 20, 20};
        case ChartSeries::Alarm:
            return {225, 110, 0};
        case ChartSeries::Quality:
            return {130, 60, 180};
        case ChartSeries::P:
        case ChartSeries::Count:
            break;
    }
    return {0, 130, 130};
}

ChartColor ChartPlot::highlightColor() {
    return {255, 140, 0};
}

void ChartPlot::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    // Marks lie scattered over the records: read once here, each view reads them in a row.
    m_markPoints.clear();
    if (m_series) {
        m_markPoints.reserve(m_series->marks().size());
        for (uint32_t p : m_series->marks()) {
            m_markPoints.push_back({m_series->time(p), m_series->value(p, LogValue::Last)});
        }
    }
    setTimes(m_scale);
}

void ChartPlot::setTimes(const ColumnScale& scale) {
    m_scale = scale;
    m_runs.clear();
    for (auto& strip : m_strips) {
        strip.clear();
    }
    m_rings.clear();
    m_markFirst = m_markEnd = 0;
    m_showPoints = false;
    if (!m_series || m_series->size() == 0) {
        return;
    }
    const LogSeries& s = *m_series;
    const LogSeries::Times times = s.times();
    // The visible records and one beyond each end, so lines leave the plot towards them.
    size_t first = firstAtOrAfter(times, 0, s.size(), scale.from);
    size_t end = firstAfter(times, first, s.size(), scale.to);
    m_showPoints = (end - first) * kPointSpacing <= static_cast<size_t>(std::max(scale.width, 0));
    first = first > 0 ? first - 1 : 0;
    end = std::min(end + 1, s.size());

    const std::span<const uint32_t> breaks = s.breaks();
    const std::span<const uint32_t> marks = s.marks();
    auto gap = std::lower_bound(breaks.begin(), breaks.end(), first);
    for (size_t begin = first; begin < end;) {
        const size_t stop =
            gap != breaks.end() && *gap + 1u < end ? static_cast<size_t>(*gap) + 1 : end;
        if (gap != breaks.end() && *gap + 1u < end) {
            ++gap;
        }
        Run run;
        splitIntoColumns(times, begin, stop, scale, run.spans);
        auto aggregate = [&](LogValue value, std::vector<ColumnPoint>& points) {
            aggregateSpans(run.spans, s.values(value), points, &s.blocks(value));
        };
        aggregate(LogValue::Last, run.last);
        if (s.isSummary()) {
            aggregate(LogValue::Avg, run.average);
            aggregate(LogValue::Max, run.high);
            aggregate(LogValue::Min, run.low);
        }
        // The strips count per column; a column two runs share counts once for both.
        for (const ColumnSpan& span : run.spans) {
            if (span.column < 0 || span.column >= scale.width) {
                continue;
            }
            const int column = static_cast<int>(span.column);
            const auto records = static_cast<uint32_t>(span.end - span.begin);
            auto add = [&](std::vector<StripColumn>& strip, size_t flagged) {
                if (!strip.empty() && strip.back().column == column) {
                    strip.back().flagged += static_cast<uint32_t>(flagged);
                    strip.back().records += records;
                } else if (flagged != 0) {
                    strip.push_back({column, static_cast<uint32_t>(flagged), records});
                }
            };
            add(m_strips[0],
                static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), span.end) -
                                    std::lower_bound(marks.begin(), marks.end(), span.begin)));
            for (int f = 0; f < kLogFlagCount; ++f) {
                if (s.hasFlag(static_cast<LogFlag>(f))) {
                    add(m_strips[1 + f],
                        s.countFlagged(static_cast<LogFlag>(f), span.begin, span.end));
                }
            }
        }
        m_runs.push_back(std::move(run));
        begin = stop;
    }
    m_markFirst =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), first) - marks.begin());
    m_markEnd =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), end) - marks.begin());
}

void ChartPlot::valueRange(double* low, double* high) const {
    *low = std::numeric_limits<double>::infinity();
    *high = -*low;
    const bool band = m_shown[static_cast<int>(ChartSeries::Band)];
    const bool average = m_shown[static_cast<int>(ChartSeries::Average)];
    const bool last = m_shown[static_cast<int>(ChartSeries::Last)];
    const bool any = (band || average || last) && m_series && (m_series->isSummary() || last);
    for (const Run& run : m_runs) {
        const std::vector<ColumnPoint>* shown[] = {
            band ? &run.high : nullptr,
            band ? &run.low : nullptr,
            average ? &run.average : nullptr,
            last || !any ? &run.last : nullptr,
        };
        for (const std::vector<ColumnPoint>* points : shown) {
            if (!points) {
                continue;
            }
            for (const ColumnPoint& p : *points) {
                if (p.column >= 0 && p.column < m_scale.width) {
                    *low = std::min<double>(*low, p.value);
                    *high = std::max<double>(*high, p.value);
                }
            }
        }
    }
}

void ChartPlot::setFrame(const PlotFrame& frame, double pixelScale) {
    m_frame = frame;
    m_pixelScale = pixelScale;
    placeMarks();
    coverColumns();
}

void ChartPlot::placeMarks() {
    m_rings.clear();
    if (!m_series ||
        (m_markEnd - m_markFirst) * kRingSpacing > static_cast<size_t>(m_scale.width)) {
        return;
    }
    int lastCell = INT_MIN;
    for (size_t k = m_markFirst; k < m_markEnd; ++k) {
        const MarkPoint& mark = m_markPoints[k];
        if (!std::isfinite(mark.value)) {
            continue;
        }
        const double column = m_scale.columnOf(mark.time);
        const ChartPoint at = m_frame.map({column, mark.value});
        const int cell = static_cast<int>(std::floor(column / kRingSpacing));
        if (m_frame.plot.contains(at) && cell != lastCell) {
            lastCell = cell;
            m_rings.push_back({at, m_series->marks()[k]});
        }
    }
}

void ChartPlot::coverColumns() {
    const size_t width = static_cast<size_t>(std::max(m_frame.plot.width, 0.0));
    m_coverTop.assign(width, std::numeric_limits<int>::max());
    m_coverBottom.assign(width, std::numeric_limits<int>::min());
    for (const Run& run : m_runs) {
        if (m_shown[static_cast<int>(ChartSeries::Band)]) {
            coverColumnsOf(run.high, m_frame, m_coverTop, m_coverBottom);
            coverColumnsOf(run.low, m_frame, m_coverTop, m_coverBottom);
        }
        if (m_shown[static_cast<int>(ChartSeries::Average)]) {
            coverColumnsOf(run.average, m_frame, m_coverTop, m_coverBottom);
        }
        if (m_shown[static_cast<int>(ChartSeries::Last)]) {
            coverColumnsOf(run.last, m_frame, m_coverTop, m_coverBottom);
        }
    }
}

std::pair<int, int> ChartPlot::coveredRows(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_coverTop.size()) {
        return {0, -1};
    }
    return {m_coverTop[static_cast<size_t>(column)], m_coverBottom[static_cast<size_t>(column)]};
}

size_t ChartPlot::pointCount() const {
    size_t n = m_rings.size();
    for (const auto& strip : m_strips) {
        n += strip.size();
    }
    for (const Run& run : m_runs) {
        n += run.last.size() + run.average.size() + run.high.size() + run.low.size();
    }
    return n;
}

size_t ChartPlot::positionOf(size_t run, const ColumnPoint& point, LogValue value) const {
    const std::vector<ColumnSpan>& spans = m_runs[run].spans;
    const auto span =
        std::lower_bound(spans.begin(), spans.end(), point.column,
                         [](const ColumnSpan& s, double column) { return s.column < column; });
    if (span == spans.end()) {
        return spans.back().end - 1;
    }
    // The aggregate's values are the records' own: the first record of the column with the
    // point's value is one the point was drawn for.
    const LogSeries::Values values = m_series->values(value);
    for (size_t p = span->begin; p < span->end; ++p) {
        if (values[p] == point.value) {
            return p;
        }
    }
    return span->begin;
}

std::optional<ChartPlot::DrawnPoint> ChartPlot::nearestPoint(ChartPoint at) const {
    const ChartRect& plot = m_frame.plot;
    const double column = at.x - plot.left - 0.5;
    double best = std::numeric_limits<double>::infinity();
    std::optional<DrawnPoint> found;
    size_t foundRun = 0;
    ColumnPoint foundPoint{};
    auto search = [&](size_t run, const std::vector<ColumnPoint>& points, LogValue value) {
        auto consider = [&](const ColumnPoint& p) {
            const ChartPoint q = m_frame.map(p);
            const double distance = std::hypot(q.x - at.x, q.y - at.y);
            if (distance < best && plot.contains(q)) {
                best = distance;
                found = DrawnPoint{0, value, q, distance};
                foundRun = run;
                foundPoint = p;
            }
        };
        // Outwards from the column asked about, until the columns lie farther than the best.
        const auto middle =
            std::lower_bound(points.begin(), points.end(), column,
                             [](const ColumnPoint& p, double c) { return p.column < c; });
        for (auto it = middle; it != points.end() && it->column - column <= best; ++it) {
            consider(*it);
        }
        for (auto it = middle; it != points.begin() && column - (it - 1)->column <= best; --it) {
            consider(*(it - 1));
        }
    };
    const bool summary = m_series && m_series->isSummary();
    for (size_t r = 0; r < m_runs.size(); ++r) {
        const Run& run = m_runs[r];
        if (m_shown[static_cast<int>(ChartSeries::Last)]) {
            search(r, run.last, LogValue::Last);
        }
        if (summary && m_shown[static_cast<int>(ChartSeries::Average)]) {
            search(r, run.average, LogValue::Avg);
        }
        if (summary && m_shown[static_cast<int>(ChartSeries::Band)]) {
            search(r, run.high, LogValue::Max);
            search(r, run.low, LogValue::Min);
        }
    }
    if (found) {
        found->position = positionOf(foundRun, foundPoint, found->value);
    }
    if (m_shown[static_cast<int>(ChartSeries::Marks)]) {
        for (const Ring& ring : m_rings) {
            const double distance = std::hypot(ring.at.x - at.x, ring.at.y - at.y);
            if (distance < best) {
                best = distance;
                found = DrawnPoint{ring.position, LogValue::Last, ring.at, distance};
            }
        }
    }
    return found;
}

void ChartPlot::paint(ChartCanvas& canvas, std::optional<size_t> highlight) const {
    if (!m_series) {
        return;
    }
    const ChartRect& plot = m_frame.plot;
    const double s = m_pixelScale;
    const ChartRect markers =
        plot.adjusted(-kMarkerMargin * s, -kMarkerMargin * s, kMarkerMargin * s, kMarkerMargin * s);
    canvas.setClip(plot);
    canvas.setAntialiasing(false);
    auto shown = [&](ChartSeries series) { return m_shown[static_cast<int>(series)]; };
    // The highlighted record's column under everything, its ring over everything.
    if (highlight && *highlight >= m_series->size()) {
        highlight.reset();
    }
    const double highlightColumn = highlight ? m_scale.columnOf(m_series->time(*highlight)) : 0;
    const float highlightValue = highlight ? m_series->value(*highlight, LogValue::Last) : 0;
    if (highlight && highlightColumn >= 0 && highlightColumn < m_scale.width) {
        ChartColor column = highlightColor();
        column.alpha = 90;
        canvas.fillRect({plot.left + highlightColumn - std::round(s), plot.top,
                         1 + 2 * std::round(s), plot.height},
                        column);
    }
    if (shown(ChartSeries::Band) && m_series->isSummary()) {
        std::vector<const std::vector<ColumnPoint>*> edges;
        for (const Run& run : m_runs) {
            edges.push_back(&run.high);
            edges.push_back(&run.low);
        }
        drawBand(canvas, edges, m_frame, colorOf(ChartSeries::Band));
    }
    // Rings under the lines, so that the lines stay whole however close the rings.
    if (shown(ChartSeries::Marks) && !m_rings.empty()) {
        canvas.setClip(markers);
        canvas.setAntialiasing(true);
        for (const Ring& ring : m_rings) {
            canvas.drawEllipse(ring.at, kRingRadius * s, colorOf(ChartSeries::Marks), 2 * s);
        }
        canvas.setAntialiasing(false);
        canvas.setClip(plot);
    }
    const double lineWidth = std::max(1.0, std::round(s));
    for (ChartSeries series : {ChartSeries::Average, ChartSeries::Last}) {
        if (!shown(series) || (series == ChartSeries::Average && !m_series->isSummary())) {
            continue;
        }
        const double width = series == ChartSeries::Average ? 2 * lineWidth : lineWidth;
        for (const Run& run : m_runs) {
            const std::vector<ColumnPoint>& points =
                series == ChartSeries::Average ? run.average : run.last;
            if (!points.empty()) {
                drawColumnLine(canvas, points, m_frame, colorOf(series), width);
            }
        }
    }
    if (m_showPoints) {
        canvas.setClip(markers);
        canvas.setAntialiasing(true);
        for (ChartSeries series : {ChartSeries::Average, ChartSeries::Last}) {
            if (!shown(series)) {
                continue;
            }
            for (const Run& run : m_runs) {
                for (const ColumnPoint& p :
                     series == ChartSeries::Average ? run.average : run.last) {
                    const ChartPoint at = m_frame.map(p);
                    if (plot.contains(at)) {
                        canvas.fillEllipse(at, kDotRadius * s, colorOf(series));
                    }
                }
            }
        }
        canvas.setAntialiasing(false);
    }
    if (highlight) {
        const ChartPoint at = m_frame.map({highlightColumn, highlightValue});
        if (std::isfinite(highlightValue) && plot.contains(at)) {
            canvas.setClip(markers);
            canvas.setAntialiasing(true);
            canvas.drawEllipse(at, kHighlightRadius * s, highlightColor(), 2 * s);
            canvas.setAntialiasing(false);
        }
    }
    canvas.resetClip();
}

void ChartPlot::paintStrip(ChartCanvas& canvas, ChartSeries strip, const ChartRect& row) const {
    const int index = stripIndex(strip);
    if (index < 0 || index >= static_cast<int>(m_strips.size())) {
        return;
    }
    const ChartColor color = colorOf(strip);
    std::vector<ChartRect> ticks;
    const double tickSide = std::max(1.0, std::round(m_pixelScale));
    for (const StripColumn& c : m_strips[static_cast<size_t>(index)]) {
        if (c.flagged > kFewPerColumn) {
            continue;
        }
        // A pixel wider on each side than its column, so that a lone mark shows; neighbours
        // as one rectangle, so that nothing is blended twice.
        const double left = row.left + c.column - tickSide;
        const double right = row.left + c.column + 1 + tickSide;
        if (!ticks.empty() && ticks.back().right() >= left) {
            ticks.back().width = right - ticks.back().left;
        } else {
            ticks.push_back({left, row.top, right - left, row.height});
        }
    }
    canvas.setClip(row);
    canvas.fillRects(ticks, color);
    // Dense columns: the share of their records flagged, never fainter than can be seen.
    for (const StripColumn& c : m_strips[static_cast<size_t>(index)]) {
        if (c.flagged <= kFewPerColumn) {
            continue;
        }
        ChartColor tint = color;
        const double share = static_cast<double>(c.flagged) / std::max<uint32_t>(c.records, 1);
        tint.alpha = static_cast<uint8_t>(std::lround(70 + 185 * std::min(1.0, share)));
        canvas.fillRect({row.left + c.column, row.top, 1, row.height}, tint);
    }
    canvas.resetClip();
}
