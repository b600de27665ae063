#include "chart/PlotLayer.h"

#include <QList>
#include <algorithm>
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
    // Marks lie scattered over the records: read once here, each view reads them in a row.
    m_markPoints.clear();
    if (m_series) {
        m_markPoints.reserve(m_series->marks().size());
        for (uint32_t p : m_series->marks()) {
            m_markPoints.push_back({m_series->Time(p), m_series->Value(p, LogValue::Last)});
        }
    }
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
    const LogSeries::Times times = s.times();
    // The visible records and one beyond each end, so lines leave the plot towards them.
    size_t first = FirstAtOrAfter(times, 0, s.size(), scale.from);
    size_t end = FirstAfter(times, first, s.size(), scale.to);
    first = first > 0 ? first - 1 : 0;
    end = std::min(end + 1, s.size());

    const std::span<const uint32_t> breaks = s.breaks();
    auto gap = std::lower_bound(breaks.begin(), breaks.end(), first);
    std::vector<ColumnSpan> spans;
    for (size_t begin = first; begin < end;) {
        const size_t stop =
            gap != breaks.end() && *gap + 1u < end ? static_cast<size_t>(*gap) + 1 : end;
        if (gap != breaks.end() && *gap + 1u < end) {
            ++gap;
        }
        SplitIntoColumns(times, begin, stop, scale, spans);
        Run run;
        auto aggregate = [&](LogValue value, std::vector<ColumnPoint>& points) {
            AggregateSpans(spans, s.values(value), points, &s.blocks(value));
        };
        aggregate(LogValue::Last, run.points[Last]);
        if (s.IsSummary()) {
            aggregate(LogValue::Avg, run.points[Average]);
            aggregate(LogValue::Max, run.points[Band]);
            aggregate(LogValue::Min, run.lower);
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

    const std::span<const uint32_t> marks = s.marks();
    m_markFirst =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), first) - marks.begin());
    m_markEnd =
        static_cast<size_t>(std::lower_bound(marks.begin(), marks.end(), end) - marks.begin());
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
    for (size_t k = m_markFirst; k < m_markEnd; ++k) {
        const MarkPoint& mark = m_markPoints[k];
        if (!std::isfinite(mark.value)) {
            continue;
        }
        const QPointF at = m_frame.Map({m_scale.ColumnOf(mark.time), mark.value});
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
        std::vector<const std::vector<ColumnPoint>*> edges;
        for (const Run& run : m_runs) {
            edges.push_back(&run.points[Band]);
            edges.push_back(&run.lower);
        }
        DrawBand(*painter, edges, m_frame);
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
