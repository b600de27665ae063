#include "chart/PlotLayer.h"

#include <QList>
#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

namespace {

// Points far outside the plot are pulled in along their segment: the raster engine's fixed
// point would overflow on the coordinates of a neighbour years away.
constexpr double kMargin = 4;

QPointF Clip(QPointF outside, QPointF inside, double left, double right) {
    const double x = outside.x() < left ? left : right;
    const double t = (x - inside.x()) / (outside.x() - inside.x());
    return {x, inside.y() + t * (outside.y() - inside.y())};
}

}  // namespace

QPointF PlotFrame::Map(const ColumnPoint& p) const {
    const double span = valueHigh - valueLow;
    // Points sit on pixel centres, so a segment's ends fall on the same pixels whichever
    // points of a column it joins.
    const double y = plot.top() + (valueHigh - p.value) / (span > 0 ? span : 1) * plot.height();
    return {plot.left() + p.column + 0.5, std::floor(std::clamp(y, -1e6, 1e6)) + 0.5};
}

void DrawColumnLine(QPainter& painter, const std::vector<ColumnPoint>& run,
                    const PlotFrame& frame) {
    // A line whose points share a column covers exactly the span between its lowest and
    // highest point there; drawn so, the result cannot depend on the order of the points
    // inside a column, and the aggregate draws what every record draws.
    const double left = frame.plot.left() - kMargin;
    const double right = frame.plot.left() + frame.plot.width() + kMargin;
    QList<QLineF> lines;
    QPointF previous;
    for (size_t i = 0; i < run.size();) {
        const QPointF first = frame.Map(run[i]);
        double top = first.y();
        double bottom = first.y();
        QPointF last = first;
        size_t j = i;
        for (; j < run.size() && run[j].column == run[i].column; ++j) {
            last = frame.Map(run[j]);
            top = std::min(top, last.y());
            bottom = std::max(bottom, last.y());
        }
        if (i > 0) {
            QPointF from = previous;
            QPointF to = first;
            if (from.x() < left) {
                from = Clip(from, to, left, right);
            }
            if (to.x() > right) {
                to = Clip(to, from, left, right);
            }
            lines.append(QLineF(from, to));
        }
        if (top != bottom && first.x() >= left && first.x() <= right) {
            lines.append(QLineF(first.x(), top, first.x(), bottom));
        }
        previous = last;
        i = j;
    }
    if (lines.isEmpty()) {
        const QPointF only = frame.Map(run.front());
        if (only.x() >= left && only.x() <= right) {
            painter.drawPoint(only);
        }
        return;
    }
    painter.drawLines(lines);
}

namespace {

// Widens top and bottom (top greater than bottom: nothing yet) of each column of the plot
// to the pixel rows a run covers there. Where it has points, the rows between its highest
// and lowest; between two columns with points, the row of the segment joining them at the
// column's middle.
void CoverColumns(const std::vector<ColumnPoint>& run, const PlotFrame& frame,
                  std::vector<int>& top, std::vector<int>& bottom) {
    const int width = static_cast<int>(top.size());
    auto cover = [&](int column, double y) {
        const int row = static_cast<int>(std::floor(y));
        top[column] = std::min(top[column], row);
        bottom[column] = std::max(bottom[column], row);
    };
    QPointF previous;
    for (size_t i = 0; i < run.size();) {
        const double column = run[i].column;
        const QPointF first = frame.Map(run[i]);
        if (i > 0) {
            // Only the plot's columns between the two: a neighbour may lie years away.
            const double from = previous.x() - frame.plot.left() - 0.5;
            const double slope = (first.y() - previous.y()) / (column - from);
            const int begin = static_cast<int>(std::clamp<double>(from + 1, 0, width));
            const int end = static_cast<int>(std::clamp<double>(column, 0, width));
            for (int c = begin; c < end; ++c) {
                cover(c, previous.y() + (c - from) * slope);
            }
        }
        const bool inside = column >= 0 && column < width;
        for (; i < run.size() && run[i].column == column; ++i) {
            previous = frame.Map(run[i]);
            if (inside) {
                cover(static_cast<int>(column), previous.y());
            }
        }
    }
}

}  // namespace

void DrawBand(QPainter& painter, const std::vector<const std::vector<ColumnPoint>*>& edges,
              const PlotFrame& frame) {
    const QRect& plot = frame.plot;
    const size_t width = static_cast<size_t>(std::max(plot.width(), 0));
    std::vector<int> top(width, std::numeric_limits<int>::max());
    std::vector<int> bottom(width, std::numeric_limits<int>::min());
    for (const std::vector<ColumnPoint>* edge : edges) {
        CoverColumns(*edge, frame, top, bottom);
    }
    // Rows run across the columns that cover them: the raster engine fills long rows fast,
    // while a column a pixel wide costs a span per pixel. The fill is translucent, so the
    // rectangles must not overlap.
    const int rows = std::max(plot.height(), 0);
    std::vector<int> start(static_cast<size_t>(rows));  // where the row now open began
    QList<QRect> rects;
    int openTop = 0;
    int openBottom = -1;  // the rows open after the previous column, relative to the plot
    for (size_t c = 0; c <= width; ++c) {
        int from = 0;
        int to = -1;
        if (c < width && top[c] <= bottom[c]) {
            from = std::max(top[c] - plot.top(), 0);
            to = std::min(bottom[c] - plot.top(), rows - 1);
        }
        if (from > to) {
            from = 0;
            to = -1;
        }
        const int column = static_cast<int>(c);
        auto close = [&](int first, int last) {
            for (int row = first; row <= last; ++row) {
                const int begin = start[static_cast<size_t>(row)];
                rects.append(QRect(plot.left() + begin, plot.top() + row, column - begin, 1));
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
    painter.drawRects(rects);
}

namespace {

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

bool Inside(const QRect& plot, QPointF p) {
    return p.x() >= plot.left() && p.x() < plot.left() + plot.width() && p.y() >= plot.top() &&
           p.y() < plot.top() + plot.height();
}

}  // namespace

PlotLayer::PlotLayer(QGraphicsItem* parent) : QGraphicsItem(parent) {
    setFlag(ItemClipsToShape);
}

QColor PlotLayer::ColorOf(Series series) {
    switch (series) {
        case Band:
            return QColor(70, 130, 220, 70);
        case Average:
            return QColor(20, 80, 170);
        case Last:
            return QColor(20, 20, 20);
        case Marks:
        case SeriesCount:
            break;
    }
    return QColor(220, 20, 20);
}

QColor PlotLayer::HighlightColor() {
    return QColor(255, 140, 0);
}

void PlotLayer::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    // Marks lie scattered over the records: read once here, each view reads them in a row.
    m_markPoints.clear();
    if (m_series) {
        m_markPoints.reserve(m_series->marks().size());
        for (uint32_t p : m_series->marks()) {
            m_markPoints.push_back({m_series->time(p), m_series->value(p, LogValue::Last)});
        }
    }
    m_runs.clear();
    m_markColumns.clear();
    m_rings.clear();
    m_markFirst = m_markEnd = 0;
    m_showPoints = false;
    m_highlight = kNone;
    update();
}

void PlotLayer::setTimes(const ColumnScale& scale) {
    m_scale = scale;
    m_runs.clear();
    m_markColumns.clear();
    m_rings.clear();
    m_markFirst = m_markEnd = 0;
    m_showPoints = false;
    if (!m_series || m_series->size() == 0) {
        update();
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
        aggregate(LogValue::Last, run.points[Last]);
        if (s.isSummary()) {
            aggregate(LogValue::Avg, run.points[Average]);
            aggregate(LogValue::Max, run.points[Band]);
            aggregate(LogValue::Min, run.lower);
        }
        m_runs.push_back(std::move(run));
        begin = stop;
    }

    const std::span<const uint32_t> marks = s.marks();
    m_markFirst =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), first) - marks.begin());
    m_markEnd =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), end) - marks.begin());
    // Marks in position order are in time order: their columns come ascending.
    for (size_t k = m_markFirst; k < m_markEnd; ++k) {
        const double column = scale.columnOf(m_markPoints[k].time);
        if (column >= 0 && column < scale.width &&
            (m_markColumns.empty() || m_markColumns.back() != static_cast<int>(column))) {
            m_markColumns.push_back(static_cast<int>(column));
        }
    }
    update();
}

void PlotLayer::valueRange(double* low, double* high) const {
    *low = std::numeric_limits<double>::infinity();
    *high = -*low;
    const bool any = m_visible[Band] || m_visible[Average] || m_visible[Last];
    for (const Run& run : m_runs) {
        const std::vector<ColumnPoint>* shown[] = {
            m_visible[Band] ? &run.points[Band] : nullptr,
            m_visible[Band] ? &run.lower : nullptr,
            m_visible[Average] ? &run.points[Average] : nullptr,
            m_visible[Last] || !any ? &run.points[Last] : nullptr,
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

void PlotLayer::placeMarks() {
    m_rings.clear();
    if (!m_series ||
        (m_markEnd - m_markFirst) * kRingSpacing > static_cast<size_t>(m_scale.width)) {
        return;
    }
    const QRect& plot = m_frame.plot;
    int lastCell = INT_MIN;
    for (size_t k = m_markFirst; k < m_markEnd; ++k) {
        const MarkPoint& mark = m_markPoints[k];
        if (!std::isfinite(mark.value)) {
            continue;
        }
        const double column = m_scale.columnOf(mark.time);
        const QPointF at = m_frame.Map({column, mark.value});
        const int cell = static_cast<int>(std::floor(column / kRingSpacing));
        if (Inside(plot, at) && cell != lastCell) {
            lastCell = cell;
            m_rings.push_back({at, m_series->marks()[k]});
        }
    }
}

void PlotLayer::setFrame(const PlotFrame& frame) {
    prepareGeometryChange();
    m_frame = frame;
    placeMarks();
    update();
}

void PlotLayer::setSeriesVisible(Series series, bool visible) {
    m_visible[series] = visible;
    update();
}

void PlotLayer::setHighlight(size_t position) {
    m_highlight = m_series && position < m_series->size() ? position : kNone;
    update();
}

size_t PlotLayer::pointCount() const {
    size_t n = m_rings.size() + m_markColumns.size();
    for (const Run& run : m_runs) {
        n += run.lower.size();
        for (const auto& points : run.points) {
            n += points.size();
        }
    }
    return n;
}

size_t PlotLayer::positionOf(size_t run, const ColumnPoint& point, LogValue value) const {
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

std::optional<PlotLayer::DrawnPoint> PlotLayer::nearestPoint(QPointF at) const {
    const QRect& plot = m_frame.plot;
    const double column = at.x() - plot.left() - 0.5;
    double best = std::numeric_limits<double>::infinity();
    std::optional<DrawnPoint> found;
    size_t foundRun = 0;
    ColumnPoint foundPoint{};
    auto search = [&](size_t run, const std::vector<ColumnPoint>& points, LogValue value) {
        auto consider = [&](const ColumnPoint& p) {
            const QPointF q = m_frame.Map(p);
            const double distance = std::hypot(q.x() - at.x(), q.y() - at.y());
            if (distance < best && Inside(plot, q)) {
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
        if (m_visible[Last]) {
            search(r, run.points[Last], LogValue::Last);
        }
        if (summary && m_visible[Average]) {
            search(r, run.points[Average], LogValue::Avg);
        }
        if (summary && m_visible[Band]) {
            search(r, run.points[Band], LogValue::Max);
            search(r, run.lower, LogValue::Min);
        }
    }
    if (found) {
        found->position = positionOf(foundRun, foundPoint, found->value);
    }
    if (m_visible[Marks]) {
        for (const Ring& ring : m_rings) {
            const double distance = std::hypot(ring.at.x() - at.x(), ring.at.y() - at.y());
            if (distance < best) {
                best = distance;
                found = DrawnPoint{ring.position, LogValue::Last, ring.at, distance};
            }
        }
    }
    return found;
}

QRectF PlotLayer::boundingRect() const {
    return QRectF(m_frame.plot)
        .adjusted(-kMarkerMargin, -kMarkerMargin, kMarkerMargin, kMarkerMargin);
}

void PlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    const QRect& plot = m_frame.plot;
    painter->save();
    painter->setClipRect(plot);
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The highlighted record's column under everything, its ring over everything.
    const bool highlight = m_highlight != kNone;
    const double highlightColumn = highlight ? m_scale.columnOf(m_series->time(m_highlight)) : 0;
    const float highlightValue = highlight ? m_series->value(m_highlight, LogValue::Last) : 0;
    if (highlight && highlightColumn >= 0 && highlightColumn < m_scale.width) {
        QColor column = HighlightColor();
        column.setAlpha(90);
        painter->fillRect(QRectF(plot.left() + highlightColumn - 1, plot.top(), 3, plot.height()),
                          column);
    }
    if (m_visible[Band]) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorOf(Band));
        std::vector<const std::vector<ColumnPoint>*> edges;
        for (const Run& run : m_runs) {
            edges.push_back(&run.points[Band]);
            edges.push_back(&run.lower);
        }
        DrawBand(*painter, edges, m_frame);
        painter->setBrush(Qt::NoBrush);
    }
    // Rings under the lines, so that the lines stay whole however close the rings.
    if (m_visible[Marks] && !m_rings.empty()) {
        painter->setClipRect(boundingRect());
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(ColorOf(Marks), 2));
        for (const Ring& ring : m_rings) {
            painter->drawEllipse(ring.at, kRingRadius, kRingRadius);
        }
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setClipRect(plot);
    }
    for (Series series : {Average, Last}) {
        if (!m_visible[series]) {
            continue;
        }
        painter->setPen(QPen(ColorOf(series), series == Last ? 0 : 2));
        for (const Run& run : m_runs) {
            if (!run.points[series].empty()) {
                DrawColumnLine(*painter, run.points[series], m_frame);
            }
        }
    }
    if (m_showPoints) {
        painter->setClipRect(boundingRect());
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        for (Series series : {Average, Last}) {
            if (!m_visible[series]) {
                continue;
            }
            painter->setBrush(ColorOf(series));
            for (const Run& run : m_runs) {
                for (const ColumnPoint& p : run.points[series]) {
                    const QPointF at = m_frame.Map(p);
                    if (Inside(plot, at)) {
                        painter->drawEllipse(at, kDotRadius, kDotRadius);
                    }
                }
            }
        }
        painter->setBrush(Qt::NoBrush);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setClipRect(plot);
    }
    if (m_visible[Marks]) {
        // Neighbouring columns as one rectangle: a log marked throughout is one fill.
        const int top = plot.top() + plot.height() - kMarkStrip;
        for (size_t i = 0; i < m_markColumns.size();) {
            size_t j = i + 1;
            while (j < m_markColumns.size() && m_markColumns[j] <= m_markColumns[j - 1] + 3) {
                ++j;
            }
            // A pixel wider on each side than its columns, so that a lone mark shows.
            painter->fillRect(plot.left() + m_markColumns[i] - 1, top,
                              m_markColumns[j - 1] - m_markColumns[i] + 3, kMarkStrip,
                              ColorOf(Marks));
            i = j;
        }
    }
    if (highlight) {
        const QPointF at = m_frame.Map({highlightColumn, highlightValue});
        if (std::isfinite(highlightValue) && Inside(plot, at)) {
            painter->setClipRect(boundingRect());
            painter->setRenderHint(QPainter::Antialiasing, true);
            painter->setPen(QPen(HighlightColor(), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(at, kHighlightRadius, kHighlightRadius);
        }
    }
    painter->restore();
}
