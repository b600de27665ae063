#include "chart/LogChartView.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QGraphicsLineItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "chart/PlotLayer.h"
#include "chart/TimeTicks.h"

namespace {

constexpr int kPickRadius = 8;          // pixels around a point that a click still hits
constexpr int kDragThreshold = 4;       // pixels a press moves before it is a drag
constexpr int kTickSpacing = 150;       // pixels per time tick at least
constexpr double kMinimumSpan = 10;     // seconds: the deepest zoom
constexpr double kWheelStep = 0.8;      // span kept per wheel notch
constexpr double kKeyPanShare = 0.1;    // share of the view an arrow key moves it
constexpr double kValuePadding = 0.05;  // share of the value range left free above and below

const char* const kEmptyNote = "這個記錄檔沒有記錄。";
const char* const kSeriesNames[] = {"Min Value – Max Value", "Avg Value", "Last Value",
                                    "AL Q P E: X"};

QString ValueText(float value) {
    return QString::asprintf("%.2f", static_cast<double>(value));
}

}  // namespace

LogChartView::LogChartView(QWidget* parent)
    : QChartView(new QChart, parent),
      m_layer(new PlotLayer(chart())),
      m_timeAxis(new QCategoryAxis),
      m_valueAxis(new QValueAxis),
      m_crossLine(new QGraphicsLineItem(chart())),
      m_crossText(new QGraphicsSimpleTextItem(chart())),
      m_emptyNote(new QGraphicsSimpleTextItem(QString::fromUtf8(kEmptyNote), chart())),
      m_rubberBand(new QRubberBand(QRubberBand::Rectangle, this)) {
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setAnimationOptions(QChart::NoAnimation);
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart()->addAxis(m_timeAxis, Qt::AlignBottom);
    chart()->addAxis(m_valueAxis, Qt::AlignLeft);
    m_layer->setZValue(10);
    m_crossLine->setZValue(20);
    m_crossLine->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    m_crossText->setZValue(21);
    m_crossLine->hide();
    m_crossText->hide();
    m_emptyNote->setZValue(21);
    m_emptyNote->hide();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        if (plotRect() != m_lastPlot) {
            refresh();
        }
    });
}

LogChartView::~LogChartView() = default;

void LogChartView::addLegendEntries() {
    for (QAbstractSeries* old : chart()->series()) {
        chart()->removeSeries(old);
        delete old;
    }
    // The series themselves stay empty: the layer draws the records. They give the legend
    // its entries, whose clicks switch the layer's series on and off.
    std::vector<std::pair<QAbstractSeries*, PlotLayer::Series>> entries;
    if (m_series && m_series->IsSummary()) {
        auto* band = new QAreaSeries;
        band->setUpperSeries(new QLineSeries(band));  // the area does not own its edges
        band->setBrush(PlotLayer::ColorOf(PlotLayer::Band));
        band->setPen(Qt::NoPen);
        entries.emplace_back(band, PlotLayer::Band);
        auto* average = new QLineSeries;
        average->setPen(QPen(PlotLayer::ColorOf(PlotLayer::Average), 2));
        entries.emplace_back(average, PlotLayer::Average);
    }
    auto* last = new QLineSeries;
    last->setPen(QPen(PlotLayer::ColorOf(PlotLayer::Last), 1));
    entries.emplace_back(last, PlotLayer::Last);
    auto* marks = new QScatterSeries;
    marks->setColor(PlotLayer::ColorOf(PlotLayer::Marks));
    marks->setBorderColor(PlotLayer::ColorOf(PlotLayer::Marks));
    marks->setMarkerSize(7);
    entries.emplace_back(marks, PlotLayer::Marks);

    for (auto [entry, which] : entries) {
        entry->setName(QString::fromUtf8(kSeriesNames[which]));
        chart()->addSeries(entry);
        entry->attachAxis(m_timeAxis);
        entry->attachAxis(m_valueAxis);
        m_layer->setSeriesVisible(which, true);
        for (QLegendMarker* marker : chart()->legend()->markers(entry)) {
            connect(marker, &QLegendMarker::clicked, this, [this, marker, which] {
                const bool visible = !m_layer->isSeriesVisible(which);
                m_layer->setSeriesVisible(which, visible);
                QFont font = marker->font();
                font.setStrikeOut(!visible);
                marker->setFont(font);
                QColor label = marker->labelBrush().color();
                label.setAlphaF(visible ? 1.0 : 0.4);
                marker->setLabelBrush(label);
            });
        }
    }
}

void LogChartView::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    m_layer->setSeries(m_series);
    addLegendEntries();
    resetView();
}

void LogChartView::resetView() {
    m_valuesHeld = false;
    if (!m_series || m_series->size() == 0) {
        setTimes(0, 60);
        return;
    }
    setTimes(m_series->Time(0), m_series->Time(m_series->size() - 1) + 1.0);
}

void LogChartView::showTimes(double from, double to) {
    m_valuesHeld = false;
    setTimes(from, to);
}

void LogChartView::showValues(double low, double high) {
    if (high > low) {
        m_valuesHeld = true;
        m_low = low;
        m_high = high;
        refresh();
    }
}

void LogChartView::setTimes(double from, double to) {
    // Columns take the times [from, to): the last record's second still belongs to the view.
    double first = 0, last = 60;
    if (m_series && m_series->size() > 0) {
        first = m_series->Time(0);
        last = m_series->Time(m_series->size() - 1) + 1.0;
    }
    // A single time still gets a minute around it; nothing moves outside the records.
    if (last - first < kMinimumSpan) {
        const double middle = (first + last) / 2;
        first = middle - 30;
        last = middle + 30;
    }
    double span = std::clamp(to - from, kMinimumSpan, last - first);
    from = std::clamp(from, first, last - span);
    m_from = from;
    m_to = from + span;
    refresh();
}

QRect LogChartView::plotRect() const {
    const QRectF area = chart()->plotArea();
    return QRect(qRound(area.left()), qRound(area.top()), std::max(1, qRound(area.width())),
                 std::max(1, qRound(area.height())));
}

void LogChartView::refresh() {
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    // Axis labels change the plot's size, which changes the aggregation: settle in a few turns.
    for (int turn = 0; turn < 3; ++turn) {
        const QRect plot = plotRect();
        m_lastPlot = plot;
        double low = 0, high = 0;
        m_layer->setTimes(ColumnScale{m_from, m_to, plot.width()}, &low, &high);
        if (!m_valuesHeld) {
            if (!(low <= high)) {
                low = 0;
                high = 1;
            } else if (low == high) {
                low -= 1;
                high += 1;
            }
            const double pad = (high - low) * kValuePadding;
            m_low = low - pad;
            m_high = high + pad;
        }
        m_valueAxis->setRange(m_low, m_high);

        for (const QString& label : m_timeAxis->categoriesLabels()) {
            m_timeAxis->remove(label);
        }
        m_timeAxis->setStartValue(m_from);
        // A label centred on a tick at the plot's very edge would be cut off by the window.
        const double edge = (m_to - m_from) * (kTickSpacing / 2.5) / plot.width();
        for (const TimeTick& tick :
             MakeTimeTicks(m_from, m_to, std::max(1, plot.width() / kTickSpacing))) {
            if (tick.time - m_from >= edge && m_to - tick.time >= edge) {
                m_timeAxis->append(QString::fromStdString(tick.label), tick.time);
            }
        }
        m_timeAxis->setRange(m_from, m_to);
        m_layer->setFrame(PlotFrame{plot, m_low, m_high});
        // A log without records still gets its chart, which says so rather than stay blank.
        m_emptyNote->setVisible(!m_series || m_series->size() == 0);
        m_emptyNote->setPos(QPointF(plot.center()) - m_emptyNote->boundingRect().center());
        if (plotRect() == plot) {
            break;
        }
    }
    m_refreshing = false;
}

double LogChartView::timeAt(double x) const {
    const QRect plot = plotRect();
    return m_from + (x - plot.left()) / plot.width() * (m_to - m_from);
}

double LogChartView::valueAt(double y) const {
    const QRect plot = plotRect();
    return m_high - (y - plot.top()) / plot.height() * (m_high - m_low);
}

QPoint LogChartView::positionOf(size_t position) const {
    const QRect plot = plotRect();
    const ColumnScale scale{m_from, m_to, plot.width()};
    const PlotFrame frame{plot, m_low, m_high};
    const QPointF at = frame.Map(
        {scale.ColumnOf(m_series->Time(position)), m_series->Value(position, LogValue::Last)});
    return mapFromScene(chart()->mapToScene(at));
}

qint64 LogChartView::recordAt(QPoint pos) const {
    if (!m_series || m_series->size() == 0) {
        return -1;
    }
    const QPointF at = chart()->mapFromScene(mapToScene(pos));
    const QRect plot = plotRect();
    const ColumnScale scale{m_from, m_to, plot.width()};
    const PlotFrame frame{plot, m_low, m_high};
    const LogSeries& s = *m_series;
    const LogSeries::Times times = s.times();
    const size_t begin = FirstAtOrAfter(times, 0, s.size(), timeAt(at.x() - kPickRadius));
    const size_t end = FirstAfter(times, begin, s.size(), timeAt(at.x() + kPickRadius));
    qint64 best = -1;
    double bestDistance = kPickRadius + 1;
    for (size_t i = begin; i < end; ++i) {
        const double column = scale.ColumnOf(times[i]);
        std::vector<float> values;
        if (m_layer->isSeriesVisible(PlotLayer::Last) ||
            m_layer->isSeriesVisible(PlotLayer::Marks)) {
            values.push_back(s.Value(i, LogValue::Last));
        }
        if (s.IsSummary() && m_layer->isSeriesVisible(PlotLayer::Average)) {
            values.push_back(s.Value(i, LogValue::Avg));
        }
        if (s.IsSummary() && m_layer->isSeriesVisible(PlotLayer::Band)) {
            values.push_back(s.Value(i, LogValue::Max));
            values.push_back(s.Value(i, LogValue::Min));
        }
        for (float v : values) {
            const QPointF p = frame.Map({column, v});
            const double distance = std::hypot(p.x() - at.x(), p.y() - at.y());
            if (std::isfinite(v) && distance < bestDistance) {
                bestDistance = distance;
                best = static_cast<qint64>(i);
            }
        }
    }
    return best;
}

void LogChartView::updateCrosshair(QPoint pos) {
    const QPointF at = chart()->mapFromScene(mapToScene(pos));
    const QRect plot = plotRect();
    if (!m_series || m_series->size() == 0 || !plot.contains(at.toPoint())) {
        m_crossLine->hide();
        m_crossText->hide();
        return;
    }
    const LogSeries& s = *m_series;
    const LogSeries::Times times = s.times();
    const double time = timeAt(at.x());
    size_t i = FirstAtOrAfter(times, 0, s.size(), time);
    if (i == s.size() || (i > 0 && time - times[i - 1] < times[i] - time)) {
        --i;
    }
    const ColumnScale scale{m_from, m_to, plot.width()};
    const double x = plot.left() + scale.ColumnOf(times[i]) + 0.5;
    m_crossLine->setLine(x, plot.top(), x, plot.bottom());
    QString text = QString::fromStdString(FormatDateTime(times[i]));
    text += QStringLiteral("   Last Value %1").arg(ValueText(s.Value(i, LogValue::Last)));
    if (s.IsSummary()) {
        text += QStringLiteral("   Max Value %1   Min Value %2   Avg Value %3")
                    .arg(ValueText(s.Value(i, LogValue::Max)), ValueText(s.Value(i, LogValue::Min)),
                         ValueText(s.Value(i, LogValue::Avg)));
    }
    m_crossText->setText(text);
    m_crossText->setPos(plot.left() + 6, plot.top() + 4);
    m_crossLine->show();
    m_crossText->show();
}

void LogChartView::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // The chart's new layout has mostly refreshed the view already, through plotAreaChanged.
    if (plotRect() != m_lastPlot) {
        refresh();
    }
}

void LogChartView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && event->button() != Qt::MiddleButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    m_dragButton = event->button();
    m_pressPos = event->position().toPoint();
    m_pressModifiers = event->modifiers();
    m_pressFrom = m_from;
    m_pressTo = m_to;
    m_pressLow = m_low;
    m_pressHigh = m_high;
    // The legend takes its own clicks.
    const QRect reach = plotRect().adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius);
    if (m_dragButton == Qt::LeftButton &&
        !reach.contains(chart()->mapFromScene(mapToScene(m_pressPos)).toPoint())) {
        m_dragButton = Qt::NoButton;
        QChartView::mousePressEvent(event);
    }
}

void LogChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    updateCrosshair(pos);
    const QRect plot = plotRect();
    if (m_dragButton == Qt::MiddleButton) {
        const QPoint moved = pos - m_pressPos;
        const double perPixel = (m_pressTo - m_pressFrom) / plot.width();
        if (moved.y() != 0 || m_valuesHeld) {
            const double perRow = (m_pressHigh - m_pressLow) / plot.height();
            m_valuesHeld = true;
            m_low = m_pressLow + moved.y() * perRow;
            m_high = m_pressHigh + moved.y() * perRow;
        }
        setTimes(m_pressFrom - moved.x() * perPixel, m_pressTo - moved.x() * perPixel);
    } else if (m_dragButton == Qt::LeftButton &&
               (pos - m_pressPos).manhattanLength() >= kDragThreshold) {
        const QRect viewPlot(mapFromScene(chart()->mapToScene(plot.topLeft())), plot.size());
        QRect band = QRect(m_pressPos, pos).normalized();
        if (!((event->modifiers() | m_pressModifiers) & Qt::ShiftModifier)) {
            band.setTop(viewPlot.top());
            band.setBottom(viewPlot.bottom());
        }
        m_rubberBand->setGeometry(band.intersected(viewPlot));
        m_rubberBand->show();
    } else {
        QChartView::mouseMoveEvent(event);
    }
}

void LogChartView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != m_dragButton || m_dragButton == Qt::NoButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    const Qt::MouseButton button = m_dragButton;
    m_dragButton = Qt::NoButton;
    if (button != Qt::LeftButton) {
        return;
    }
    if (m_rubberBand->isVisible()) {
        m_rubberBand->hide();
        const QRectF plot(plotRect());
        auto inPlot = [&](QPoint pos) {
            const QPointF p = chart()->mapFromScene(mapToScene(pos));
            return QPointF(std::clamp(p.x(), plot.left(), plot.right() + 1),
                           std::clamp(p.y(), plot.top(), plot.bottom() + 1));
        };
        const QRectF band =
            QRectF(inPlot(m_pressPos), inPlot(event->position().toPoint())).normalized();
        if (band.width() >= kDragThreshold) {
            const bool values = (event->modifiers() | m_pressModifiers) & Qt::ShiftModifier;
            const double low = valueAt(band.bottom());
            const double high = valueAt(band.top());
            showTimes(timeAt(band.left()), timeAt(band.right()));
            if (values) {
                showValues(low, high);
            }
        }
        return;
    }
    const qint64 record = recordAt(event->position().toPoint());
    if (record >= 0) {
        emit recordClicked(m_series->FileIndex(static_cast<size_t>(record)));
    }
}

void LogChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        resetView();
    } else {
        QChartView::mouseDoubleClickEvent(event);
    }
}

void LogChartView::wheelEvent(QWheelEvent* event) {
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        return;
    }
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    const double anchor = std::clamp(timeAt(at.x()), m_from, m_to);
    const double factor = std::pow(kWheelStep, notches);
    const double from = anchor - (anchor - m_from) * factor;
    const double to = anchor + (m_to - anchor) * factor;
    const bool held = m_valuesHeld;
    setTimes(from, std::max(to, from + kMinimumSpan));
    m_valuesHeld = held;
    event->accept();
}

void LogChartView::keyPressEvent(QKeyEvent* event) {
    const double span = m_to - m_from;
    const double rows = m_high - m_low;
    switch (event->key()) {
        case Qt::Key_Home:
            resetView();
            break;
        case Qt::Key_Left:
            setTimes(m_from - span * kKeyPanShare, m_to - span * kKeyPanShare);
            break;
        case Qt::Key_Right:
            setTimes(m_from + span * kKeyPanShare, m_to + span * kKeyPanShare);
            break;
        case Qt::Key_Up:
            showValues(m_low + rows * kKeyPanShare, m_high + rows * kKeyPanShare);
            break;
        case Qt::Key_Down:
            showValues(m_low - rows * kKeyPanShare, m_high - rows * kKeyPanShare);
            break;
        default:
            QChartView::keyPressEvent(event);
            return;
    }
    event->accept();
}

void LogChartView::leaveEvent(QEvent* event) {
    m_crossLine->hide();
    m_crossText->hide();
    QChartView::leaveEvent(event);
}
