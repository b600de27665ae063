/*
 * Shows one log in a Qt chart and turns mouse, wheel and key input into a window of times and
 * values. Zooming and panning in time go through setTimes(), which keeps the window inside the log
 * and calls refresh(). That call fits the values unless they are held, then gives the axes and the
 * drawing layer the same plot and range. Label widths, plot size and column count depend on one
 * another, so refresh() repeats until the plot stands still. Mouse positions arrive in widget
 * pixels and are mapped through the scene to chart coordinates before they are compared with the
 * plot.
 */
#include "chart/LogChartView.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScatterSeries>
#include <algorithm>
#include <cmath>

#include "chart/ChartAxes.h"
#include "chart/Readout.h"

namespace {

constexpr int kPickRadius = 8;          // pixels around a point that a click still hits
constexpr int kDragThreshold = 4;       // pixels a press moves before it is a drag
constexpr double kMinimumSpan = 10;     // seconds: the deepest zoom
constexpr double kWheelStep = 0.8;      // span kept per wheel notch
constexpr double kKeyPanShare = 0.1;    // share of the view an arrow key moves it
constexpr double kValuePadding = 0.05;  // share of the value range left free above and below
constexpr double kFlatPadding = 0.01;   // share of a single value left free around it

const char* const kEmptyNote = "這個記錄檔沒有記錄。";
const char* const kOneRecordNote = "這個記錄檔只有一筆記錄。";
// Indexed by PlotLayer::Series, so the order must match that enum. setSeriesShown() also finds a
// legend entry by its name, so no two names may be equal.
const char* const kSeriesNames[] = {"Min Value – Max Value", "Avg Value", "Last Value",
                                    "AL Q P E: X"};

}  // namespace

LogChartView::LogChartView(QWidget* parent)
    : QChartView(new QChart, parent),
      m_layer(new PlotLayer(chart())),
      m_axes(std::make_unique<ChartAxes>(chart())),
      m_readout(std::make_unique<Readout>(chart())),
      m_emptyNote(new QGraphicsSimpleTextItem(chart())),
      m_rubberBand(new QRubberBand(QRubberBand::Rectangle, this)) {
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setAnimationOptions(QChart::NoAnimation);
    // The note's higher z value below puts its text above whatever the layer draws.
    m_layer->setZValue(10);
    m_emptyNote->setZValue(21);
    m_emptyNote->hide();
    // Without tracking, Qt sends move events only while a button is down, and the readout could
    // not follow the cursor.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Layouts can move the plot without a resize of the widget, for example when labels get wider.
    // Comparing whole-pixel rectangles skips signals that change nothing visible, and those raised
    // inside refresh() end at its guard.
    connect(chart(), &QChart::plotAreaChanged, this, [this] {
        if (plotRect() != m_lastPlot) {
            refresh();
        }
    });
}

LogChartView::~LogChartView() = default;

QCategoryAxis* LogChartView::timeAxis() const {
    return m_axes->time();
}

QCategoryAxis* LogChartView::valueAxis() const {
    return m_axes->value();
}

// removeSeries() hands ownership back to the caller, hence the delete. series() returns its list
// by value, so removing entries does not disturb the loop.
void LogChartView::addLegendEntries() {
    for (QAbstractSeries* old : chart()->series()) {
        chart()->removeSeries(old);
        delete old;
    }
    // The series themselves stay empty: the layer draws the records. They give the legend
    // its entries, whose clicks switch the layer's series on and off.
    std::vector<std::pair<QAbstractSeries*, PlotLayer::Series>> entries;
    // Without a summary log, or without any log, only the last value and the marks get an entry.
    if (m_series && m_series->isSummary()) {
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
        // The order matters: an axis can be attached only to a series already in the chart, and
        // the legend has no markers for an entry before it is added.
        chart()->addSeries(entry);
        entry->attachAxis(m_axes->time());
        entry->attachAxis(m_axes->value());
        // A new log starts with its series switched on, whatever was hidden for the log before it.
        m_layer->setSeriesVisible(which, true);
        for (QLegendMarker* marker : chart()->legend()->markers(entry)) {
            connect(marker, &QLegendMarker::clicked, this,
                    [this, which] { setSeriesShown(which, !m_layer->isSeriesVisible(which)); });
        }
    }
}

// The legend entry stays in place when its series is hidden, struck out and faded, so that another
// click can bring it back. For a series the log has no entry for, only the layer's flag changes.
void LogChartView::setSeriesShown(PlotLayer::Series which, bool shown) {
    m_layer->setSeriesVisible(which, shown);
    for (QAbstractSeries* entry : chart()->series()) {
        if (entry->name() != QString::fromUtf8(kSeriesNames[which])) {
            continue;
        }
        for (QLegendMarker* marker : chart()->legend()->markers(entry)) {
            QFont font = marker->font();
            font.setStrikeOut(!shown);
            marker->setFont(font);
            QColor label = marker->labelBrush().color();
            label.setAlphaF(shown ? 1.0 : 0.4);
            marker->setLabelBrush(label);
        }
    }
    refresh();
}

// The layer needs the records and the visible series first, because resetView() ends in a refresh
// that asks the layer for its value range.
void LogChartView::setSeries(std::shared_ptr<const LogSeries> series) {
    m_series = std::move(series);
    m_layer->setSeries(m_series);
    addLegendEntries();
    resetView();
}

void LogChartView::resetView() {
    // Cleared before setTimes(), whose refresh reads the flag to decide whether to fit the values.
    m_valuesHeld = false;
    const auto [first, last] = timeBounds();
    setTimes(first, last);
}

void LogChartView::showTimes(double from, double to) {
    m_valuesHeld = false;
    setTimes(from, to);
}

// An empty or reversed range is ignored, and so is one with a NaN, since the comparison fails.
// Unlike times, values are not limited to what the log contains. The range is held until
// resetView() or showTimes() releases it.
void LogChartView::showValues(double low, double high) {
    if (high > low) {
        m_valuesHeld = true;
        m_low = low;
        m_high = high;
        refresh();
    }
}

// A position out of range leaves the highlight and the view as they are. A record outside the view
// is centred with the span kept, except near the ends of the log: with times 0 to 1000 and a span
// of 100, a record at 20 asks for -30 to 70 and gets 0 to 100.
void LogChartView::showRecord(size_t position) {
    if (!m_series || position >= m_series->size()) {
        return;
    }
    m_layer->setHighlight(position);
    const double time = m_series->time(position);
    if (time < m_from || time >= m_to) {
        const double span = m_to - m_from;
        setTimes(time - span / 2, time + span / 2);
    }
}

// Takes the first and last records as the extremes, so it relies on the series being in time
// order. The result is at least kMinimumSpan long, which setTimes() needs for its clamps.
std::pair<double, double> LogChartView::timeBounds() const {
    // Columns take the times [from, to): the last record's second still belongs to the view.
    double first = 0, last = 60;
    if (m_series && m_series->size() > 0) {
        first = m_series->time(0);
        last = m_series->time(m_series->size() - 1) + 1.0;
    }
    // A single time still gets a minute around it.
    if (last - first < kMinimumSpan) {
        // Records at 100 and 104 give 100 to 105, which is too short, so the bounds become 72.5 to
        // 132.5.
        const double middle = (first + last) / 2;
        first = middle - 30;
        last = middle + 30;
    }
    return {first, last};
}

void LogChartView::setTimes(double from, double to) {
    // Nothing moves outside the records.
    const auto [first, last] = timeBounds();
    // The span is limited before the start, so a pan past the end stops there without zooming:
    // with bounds 0 to 1000, a request for 950 to 1050 becomes 900 to 1000. The lower limit of
    // each clamp must not exceed the upper one, which timeBounds() ensures.
    double span = std::clamp(to - from, kMinimumSpan, last - first);
    from = std::clamp(from, first, last - span);
    m_from = from;
    m_to = from + span;
    refresh();
}

// In chart coordinates, rounded to whole pixels. Width and height are at least 1 because the
// conversions between pixels, times and values divide by them.
QRect LogChartView::plotRect() const {
    const QRectF area = chart()->plotArea();
    return QRect(qRound(area.left()), qRound(area.top()), std::max(1, qRound(area.width())),
                 std::max(1, qRound(area.height())));
}

void LogChartView::refresh() {
    // Activating the layout below can emit plotAreaChanged, whose handler calls back into here.
    // The nested call can be dropped because the loop compares the plot again itself.
    if (m_refreshing) {
        return;
    }
    m_refreshing = true;
    const size_t records = m_series ? m_series->size() : 0;
    // Axis labels change the plot's size, which changes the aggregation: settle in a few turns.
    for (int turn = 0; turn < 3; ++turn) {
        const QRect plot = plotRect();
        m_lastPlot = plot;
        // The layer gets the new times and column count before it is asked for the value range, so
        // that the fit follows what is now shown.
        m_layer->setTimes(ColumnScale{m_from, m_to, plot.width()});
        if (!m_valuesHeld) {
            double low = 0, high = 0;
            m_layer->valueRange(&low, &high);
            // Written as a negation so that NaN bounds, like reversed ones, fall back to 0 to 1.
            if (!(low <= high)) {
                low = 0;
                high = 1;
            } else if (low == high) {
                // A flat line needs some height to be drawn in: a value of 250 gets 2.5 on each
                // side, while 20 gets the minimum of 1.
                const double pad = std::max(1.0, std::fabs(low) * kFlatPadding);
                low -= pad;
                high += pad;
            }
            const double pad = (high - low) * kValuePadding;
            // The marks' strip takes the plot's bottom rows: the lowest value stays above it.
            const double strip =
                (PlotLayer::kMarkStrip + 3) * (high - low + 2 * pad) / std::max(plot.height(), 1);
            // The larger margin is used, not the sum. For values 0 to 100 on a plot 220 rows high,
            // pad is 5 and a row is worth 0.5; if the strip and its gap took 20 rows they would
            // need 10, so the view would start at -10.
            m_low = low - std::max(pad, strip);
            m_high = high + pad;
        }
        m_axes->place(plot, m_from, m_to, m_low, m_high, records > 0);
        m_layer->setFrame(PlotFrame{plot, m_low, m_high});
        // A log without records, or with one, says so rather than leave the plot to puzzle.
        m_emptyNote->setVisible(records <= 1 && m_series);
        m_emptyNote->setText(QString::fromUtf8(records == 0 ? kEmptyNote : kOneRecordNote));
        // A single record lies near the middle of the fitted view, so its note goes a quarter of
        // the way down instead of over the point.
        const QPointF noteAt(plot.center().x(),
                             records == 0 ? plot.center().y() : plot.top() + plot.height() / 4.0);
        m_emptyNote->setPos(noteAt - m_emptyNote->boundingRect().center());
        // New labels relayout the chart later on their own; now, so that the turns settle.
        if (chart()->layout()) {
            chart()->layout()->activate();
        }
        if (plotRect() == plot) {
            break;
        }
    }
    m_refreshing = false;
    // The cursor may now be over a different record although the mouse has not moved.
    updateReadout();
}

// Expects x in chart coordinates and does not clamp: a position beside the plot gives a time
// outside the view.
double LogChartView::timeAt(double x) const {
    const QRect plot = plotRect();
    return m_from + (x - plot.left()) / plot.width() * (m_to - m_from);
}

// Rows count downwards while values grow upwards, so the distance from the top is taken off the
// high end. With values 0 to 100, a plot top of 10 and a height of 200, y = 60 gives 75.
double LogChartView::valueAt(double y) const {
    const QRect plot = plotRect();
    return m_high - (y - plot.top()) / plot.height() * (m_high - m_low);
}

// Uses the same column scale and frame that refresh() gives the layer, then maps the result to
// widget pixels. A series must be set and the position must lie within it; neither is checked
// here.
QPoint LogChartView::positionOf(size_t position) const {
    const QRect plot = plotRect();
    const ColumnScale scale{m_from, m_to, plot.width()};
    const PlotFrame frame{plot, m_low, m_high};
    const QPointF at = frame.Map(
        {scale.columnOf(m_series->time(position)), m_series->value(position, LogValue::Last)});
    return mapFromScene(chart()->mapToScene(at));
}

// The plot is widened by the pick radius so that points on its edge can be reached from just
// outside. No distance limit is applied here: the readout takes the nearest point as it comes,
// while recordAt() also demands that it be close.
std::optional<PlotLayer::DrawnPoint> LogChartView::pointAt(QPoint pos) const {
    if (!m_series || m_series->size() == 0) {
        return std::nullopt;
    }
    const QPointF at = chart()->mapFromScene(mapToScene(pos));
    const QRect reach = plotRect().adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius);
    if (!reach.contains(at.toPoint())) {
        return std::nullopt;
    }
    return m_layer->nearestPoint(at);
}

qint64 LogChartView::recordAt(QPoint pos) const {
    // The point the readout shows, when it is near enough to be meant.
    const std::optional<PlotLayer::DrawnPoint> point = pointAt(pos);
    return point && point->distance <= kPickRadius ? static_cast<qint64>(point->position) : -1;
}

QString LogChartView::readoutText() const {
    return m_readout->text();
}

void LogChartView::hideReadout() {
    m_readout->hide();
    m_readoutRecord = -1;
}

// A point is found only when a series with records is set, so dereferencing m_series below needs
// no check of its own.
void LogChartView::updateReadout() {
    const std::optional<PlotLayer::DrawnPoint> point =
        m_hover ? pointAt(*m_hover) : std::optional<PlotLayer::DrawnPoint>();
    if (!point) {
        hideReadout();
        return;
    }
    m_readoutRecord = static_cast<qint64>(point->position);
    m_readout->show(*m_series, *point, plotRect());
}

// The readout is hidden while the widget is grabbed, then rebuilt from the last cursor position if
// it was visible.
QPixmap LogChartView::picture() {
    const bool shown = m_readout->isVisible();
    hideReadout();
    const QPixmap pixmap = grab();
    if (shown) {
        updateReadout();
    }
    return pixmap;
}

// Draws the scene through the caller's painter, so the result follows the painter's device and not
// the widget's screen pixels as in picture().
void LogChartView::renderPicture(QPainter* painter) {
    const bool shown = m_readout->isVisible();
    hideReadout();
    render(painter);
    if (shown) {
        updateReadout();
    }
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
    // The view at the press is kept so that a pan is computed from the whole distance moved, and
    // rounding does not add up over many move events.
    m_pressFrom = m_from;
    m_pressTo = m_to;
    m_pressLow = m_low;
    m_pressHigh = m_high;
    // The legend takes its own clicks.
    const QRect reach = plotRect().adjusted(-kPickRadius, -kPickRadius, kPickRadius, kPickRadius);
    // A left press away from the plot is passed on and starts no drag. A middle press pans from
    // anywhere in the widget.
    if (m_dragButton == Qt::LeftButton &&
        !reach.contains(chart()->mapFromScene(mapToScene(m_pressPos)).toPoint())) {
        m_dragButton = Qt::NoButton;
        QChartView::mousePressEvent(event);
    }
}

void LogChartView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    m_hover = pos;
    const QRect plot = plotRect();
    if (m_dragButton == Qt::MiddleButton) {
        const QPoint moved = pos - m_pressPos;
        // With 600 seconds over 300 pixels a pixel is worth 2 seconds, so dragging 50 pixels to
        // the right shows times 100 seconds earlier.
        const double perPixel = (m_pressTo - m_pressFrom) / plot.width();
        // A purely sideways pan leaves fitted values to be fitted again. After the first vertical
        // movement they are held, and must be set before setTimes(), whose refresh draws them.
        if (moved.y() != 0 || m_valuesHeld) {
            const double perRow = (m_pressHigh - m_pressLow) / plot.height();
            m_valuesHeld = true;
            m_low = m_pressLow + moved.y() * perRow;
            m_high = m_pressHigh + moved.y() * perRow;
        }
        setTimes(m_pressFrom - moved.x() * perPixel, m_pressTo - moved.x() * perPixel);
        return;
    }
    updateReadout();
    // The distance is the sum of both directions, so 2 pixels across and 2 down already start a
    // drag.
    if (m_dragButton == Qt::LeftButton && (pos - m_pressPos).manhattanLength() >= kDragThreshold) {
        // The rubber band is a child of this widget, so the plot is converted to widget pixels
        // before the two are intersected.
        const QRect viewPlot(mapFromScene(chart()->mapToScene(plot.topLeft())), plot.size());
        QRect band = QRect(m_pressPos, pos).normalized();
        // Shift counts if it was held at the press or is held now. Without it the band spans the
        // full height, showing that only the times will be zoomed.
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
    // Releases whose press was passed on, such as clicks on the legend, go to the base class as
    // well.
    if (event->button() != m_dragButton || m_dragButton == Qt::NoButton) {
        QChartView::mouseReleaseEvent(event);
        return;
    }
    const Qt::MouseButton button = m_dragButton;
    m_dragButton = Qt::NoButton;
    if (button != Qt::LeftButton) {
        return;
    }
    // A visible band is what tells a drag from a click.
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
        // Only the width counts, so an almost vertical drag leaves the view alone, even with
        // Shift.
        if (band.width() >= kDragThreshold) {
            const bool values = (event->modifiers() | m_pressModifiers) & Qt::ShiftModifier;
            // Both values must be read before showTimes(), which releases the held range and fits
            // a new one that valueAt() would then use. showValues() has to come last for the same
            // reason.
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
        // The signal carries the record's index in the file, not its position in the series.
        emit recordClicked(m_series->fileIndex(static_cast<size_t>(record)));
    }
}

// Qt delivers the second press here instead of to mousePressEvent(), so it starts no drag. The
// first click of the pair has already been handled as an ordinary one.
void LogChartView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        resetView();
    } else {
        QChartView::mouseDoubleClickEvent(event);
    }
}

void LogChartView::wheelEvent(QWheelEvent* event) {
    // Qt reports 120 units for one notch of a common wheel; finer devices give fractions, which
    // pow() below handles smoothly.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        return;
    }
    // Set before setTimes(), so that its refresh reads out the record under the cursor.
    m_hover = event->position().toPoint();
    const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
    // With the cursor beside the plot, the zoom keeps the nearer edge of the view in place.
    const double anchor = std::clamp(timeAt(at.x()), m_from, m_to);
    const double factor = std::pow(kWheelStep, notches);
    // Scaling both sides by the same factor keeps the anchor under the cursor: for a view of 0 to
    // 100 with the anchor at 25, one notch up gives 5 to 85, where 25 is still a quarter of the
    // way across.
    const double from = anchor - (anchor - m_from) * factor;
    const double to = anchor + (m_to - anchor) * factor;
    const bool held = m_valuesHeld;
    setTimes(from, std::max(to, from + kMinimumSpan));
    m_valuesHeld = held;
    event->accept();
}

// Left and Right stop at the ends of the log with the span kept. Up and Down have no such limit
// and hold the values, so that later time pans do not fit them again until Home is pressed. Other
// keys go to the base class.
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
    // Forgetting the position keeps a later refresh from bringing the readout back while the
    // cursor is elsewhere.
    m_hover.reset();
    hideReadout();
    QChartView::leaveEvent(event);
}
