#include "chart/PlotLayer.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace {

// Points far outside the plot are pulled in along their segment: the raster engine's fixed
// point would overflow on the coordinates of a neighbour years away.
constexpr double kMargin = 4;

QPointF Clip(QPointF outside, QPointF inside, double left, double right) {
    const double x = outside.x() < left ? left : right;
    const double t = (x - inside.x()) / (outside.x() - inside.x());
    return {x, inside.y() + t * (outside.y() - inside.y())};
}

QPolygonF ToPolygon(const std::vector<ColumnPoint>& run, const PlotFrame& frame) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(run.size()));
    for (const ColumnPoint& p : run) {
        polygon.append(frame.Map(p));
    }
    const double left = frame.plot.left() - kMargin;
    const double right = frame.plot.left() + frame.plot.width() + kMargin;
    const qsizetype n = polygon.size();
    if (n >= 2 && (polygon[0].x() < left || polygon[0].x() > right)) {
        polygon[0] = Clip(polygon[0], polygon[1], left, right);
    }
    if (n >= 2 && (polygon[n - 1].x() < left || polygon[n - 1].x() > right)) {
        polygon[n - 1] = Clip(polygon[n - 1], polygon[n - 2], left, right);
    }
    return polygon;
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

void PlotLayer::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    m_runs.clear();
    m_marks.clear();
    m_markFirst = m_markEnd = 0;
    update();
}

void PlotLayer::setTimes(const ColumnScale& scale, double* low, double* high) {
    m_scale = scale;
    m_runs.clear();
    m_marks.clear();
    m_markFirst = m_markEnd = 0;
    *low = std::numeric_limits<double>::infinity();
    *high = -*low;
    if (!m_series || m_series->size() == 0) {
        update();
        return;
    }
    const LogSeries& s = *m_series;
    const uint32_t* times = s.times.data();
    // The visible records and one beyond each end, so lines leave the plot towards them.
    size_t first = static_cast<size_t>(
        std::lower_bound(s.times.begin(), s.times.end(), scale.from) - s.times.begin());
    size_t end = static_cast<size_t>(std::upper_bound(s.times.begin(), s.times.end(), scale.to) -
                                     s.times.begin());
    first = first > 0 ? first - 1 : 0;
    end = std::min(end + 1, s.size());

    auto gap = std::lower_bound(s.breaks.begin(), s.breaks.end(), first);
    std::vector<ColumnSpan> spans;
    for (size_t begin = first; begin < end;) {
        const size_t stop =
            gap != s.breaks.end() && *gap + 1u < end ? static_cast<size_t>(*gap) + 1 : end;
        if (gap != s.breaks.end() && *gap + 1u < end) {
            ++gap;
        }
        SplitIntoColumns(times, begin, stop, scale, spans);
        Run run;
        AggregateSpans(spans, s.last.data(), run.points[Last], &s.lastBlocks);
        if (s.IsSummary()) {
            AggregateSpans(spans, s.avg.data(), run.points[Average], &s.avgBlocks);
            AggregateSpans(spans, s.max.data(), run.points[Band], &s.maxBlocks);
            AggregateSpans(spans, s.min.data(), run.lower, &s.minBlocks);
        }
        m_runs.push_back(std::move(run));
        begin = stop;
    }

    // The value range of what is visible: the band's edges, or the last values.
    for (const Run& run : m_runs) {
        for (const auto* points : {&run.points[Band], &run.lower, &run.points[Last]}) {
            for (const ColumnPoint& p : *points) {
                if (p.column >= 0 && p.column < scale.width) {
                    *low = std::min<double>(*low, p.value);
                    *high = std::max<double>(*high, p.value);
                }
            }
        }
    }

    m_markFirst = static_cast<size_t>(std::lower_bound(s.marks.begin(), s.marks.end(), first) -
                                      s.marks.begin());
    m_markEnd = static_cast<size_t>(std::lower_bound(s.marks.begin(), s.marks.end(), end) -
                                    s.marks.begin());
    update();
}

void PlotLayer::placeMarks() {
    m_marks.clear();
    if (!m_series) {
        return;
    }
    // One marker per cell of kMarkCell pixels: a marker is wider than that, so no mark
    // disappears, and thousands of marks in one column cost one marker each cell.
    constexpr int kMarkCell = 3;
    const QRect& plot = m_frame.plot;
    const int columns = plot.width() / kMarkCell + 3;
    const int rows = plot.height() / kMarkCell + 3;
    std::vector<bool> taken(static_cast<size_t>(columns) * rows);
    const LogSeries& s = *m_series;
    for (size_t k = m_markFirst; k < m_markEnd; ++k) {
        const uint32_t i = s.marks[k];
        if (!std::isfinite(s.last[i])) {
            continue;
        }
        const QPointF at = m_frame.Map({m_scale.ColumnOf(s.times[i]), s.last[i]});
        const int column = static_cast<int>(std::floor((at.x() - plot.left()) / kMarkCell)) + 1;
        const int row = static_cast<int>(std::floor((at.y() - plot.top()) / kMarkCell)) + 1;
        if (column < 0 || column >= columns || row < 0 || row >= rows) {
            continue;
        }
        const size_t cell = static_cast<size_t>(row) * columns + column;
        if (!taken[cell]) {
            taken[cell] = true;
            m_marks.push_back(at);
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

size_t PlotLayer::pointCount() const {
    size_t n = m_marks.size();
    for (const Run& run : m_runs) {
        n += run.lower.size();
        for (const auto& points : run.points) {
            n += points.size();
        }
    }
    return n;
}

QRectF PlotLayer::boundingRect() const {
    return QRectF(m_frame.plot);
}

void PlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
    painter->save();
    painter->setClipRect(boundingRect());
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_visible[Band]) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(ColorOf(Band));
        for (const Run& run : m_runs) {
            QPolygonF outline = ToPolygon(run.points[Band], m_frame);
            const QPolygonF lower = ToPolygon(run.lower, m_frame);
            outline.append(QPolygonF(QList<QPointF>(lower.rbegin(), lower.rend())));
            if (outline.size() >= 3) {
                painter->drawPolygon(outline);
            }
        }
        painter->setBrush(Qt::NoBrush);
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
    if (m_visible[Marks]) {
        painter->setPen(QPen(ColorOf(Marks), 1));
        painter->setBrush(ColorOf(Marks));
        for (const QPointF& p : m_marks) {
            painter->drawEllipse(p, 3.5, 3.5);
        }
    }
    painter->restore();
}
