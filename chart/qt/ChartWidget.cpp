/*
 * Connects m_chart, which holds the chart's state and does its drawing, to Qt. Handlers translate
 * buttons, keys, modifiers and positions and pass them on; few request a repaint themselves, since
 * event() compares the chart's revision with m_seen after each event and calls update() on a
 * difference. Painting goes through a PainterCanvas, for the screen and for exported pictures
 * alike.
 */
#include "chart/qt/ChartWidget.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <optional>

namespace {

constexpr double kDotsPerInch = 96;
// Finer devices send fractions of a notch: a delta of 30 reaches the chart as 0.25.
constexpr double kNotch = 120;  // angleDelta of one step of a mouse wheel

const QColor kBackground(Qt::white);

// Buttons without a counterpart give nullopt, and press and release then ignore the event so that
// the parent may have it.
std::optional<ChartButton> buttonOf(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return ChartButton::Left;
        case Qt::MiddleButton:
            return ChartButton::Middle;
        case Qt::RightButton:
            return ChartButton::Right;
        default:
            return std::nullopt;
    }
}

unsigned modifiersOf(Qt::KeyboardModifiers modifiers) {
    unsigned chart = 0;
    if (modifiers & Qt::ShiftModifier) {
        chart |= kChartShift;
    }
    if (modifiers & Qt::ControlModifier) {
        chart |= kChartControl;
    }
    return chart;
}

// Qt gives a pixel by its top left corner; the chart reads a pixel at its centre.
ChartPoint pointOf(QPointF position) {
    return {position.x() + 0.5, position.y() + 0.5};
}

std::optional<ChartKey> keyOf(int key) {
    switch (key) {
        case Qt::Key_Home:
            return ChartKey::Home;
        case Qt::Key_Left:
            return ChartKey::Left;
        case Qt::Key_Right:
            return ChartKey::Right;
        case Qt::Key_Up:
            return ChartKey::Up;
        case Qt::Key_Down:
            return ChartKey::Down;
        case Qt::Key_Plus:   // the keypad's too
        case Qt::Key_Equal:  // + without Shift on most layouts
            return ChartKey::ZoomIn;
        case Qt::Key_Minus:
            return ChartKey::ZoomOut;
        case Qt::Key_PageUp:
            return ChartKey::PageUp;
        case Qt::Key_PageDown:
            return ChartKey::PageDown;
        default:
            return std::nullopt;
    }
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), m_metrics(font()), m_chart(m_metrics) {
    // Without tracking, moves would arrive only while a button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    fitToScreen();
    m_chart.resize(width(), height());
    // The set-up above is not to count as a change that needs a repaint.
    m_seen = m_chart.revision();
}

ChartWidget::~ChartWidget() = default;

void ChartWidget::updateIfChanged() {
    if (m_chart.revision() != m_seen) {
        m_seen = m_chart.revision();
        update();
    }
}

void ChartWidget::fitToScreen() {
    // 96 dots per inch is scale 1, so 144 gives 1.5.
    m_chart.setScale(logicalDpiX() / kDotsPerInch);
}

QImage ChartWidget::picture(const QString& title) const {
    QImage image(m_chart.width(), m_chart.pictureHeight(), QImage::Format_RGB32);
    // An image is null when a side is zero or its memory can't be had; callers receive it as it is
    // and must check.
    if (image.isNull()) {
        return image;
    }
    image.fill(kBackground);
    QPainter painter(&image);
    paintPicture(painter, title);
    return image;
}

void ChartWidget::paintPicture(QPainter& painter, const QString& title) const {
    if (!m_chart.series()) {
        return;
    }
    PainterCanvas canvas(painter, m_metrics);
    // The view passed below points into these bytes, so they must live until painting ends.
    const QByteArray text = title.toUtf8();
    m_chart.paintPicture(canvas, std::string_view(text.constData(), text.size()));
}

bool ChartWidget::event(QEvent* event) {
    // The base class dispatches to the handlers below, so the revision is compared only once they
    // have run.
    const bool taken = QWidget::event(event);
    // Whatever the event did to the chart shows.
    updateIfChanged();
    return taken;
}

void ChartWidget::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), kBackground);
    // What is about to be painted counts as seen; otherwise event() would ask for the same repaint
    // again.
    m_seen = m_chart.revision();
    PainterCanvas canvas(painter, m_metrics);
    m_chart.paint(canvas);
}

void ChartWidget::resizeEvent(QResizeEvent* event) {
    fitToScreen();  // a move to another screen resizes too
    m_chart.resize(event->size().width(), event->size().height());
    QWidget::resizeEvent(event);
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
    const std::optional<ChartButton> button = buttonOf(event->button());
    if (!button ||
        !m_chart.mousePress(*button, pointOf(event->position()), modifiersOf(event->modifiers()))) {
        event->ignore();
    }
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
    m_chart.mouseMove(pointOf(event->position()), modifiersOf(event->modifiers()));
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
    const std::optional<ChartButton> button = buttonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    const std::optional<uint32_t> record =
        m_chart.mouseRelease(*button, pointOf(event->position()), modifiersOf(event->modifiers()));
    if (record) {
        // Requests the repaint before the slots run, as event() gets to it only after they return.
        updateIfChanged();
        emit recordClicked(static_cast<qint64>(*record));
    }
}

// Replaces Qt's default, which treats a double click as another press, so the chart gets no
// mousePress for it.
void ChartWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const std::optional<ChartButton> button = buttonOf(event->button())) {
        m_chart.mouseDoubleClick(*button, pointOf(event->position()));
    }
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
    // Some systems turn Shift+wheel into a sideways turn.
    const QPoint delta = event->angleDelta();
    // The vertical turn wins when both are present; the sideways one counts only without it.
    const int turn = delta.y() != 0 ? delta.y() : delta.x();
    if (turn == 0) {
        event->ignore();
        return;
    }
    m_chart.wheel(pointOf(event->position()), turn / kNotch, modifiersOf(event->modifiers()));
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
    const std::optional<ChartKey> key = keyOf(event->key());
    if (!key || !m_chart.key(*key, modifiersOf(event->modifiers()))) {
        QWidget::keyPressEvent(event);  // Escape and the rest go to the window
    }
}

void ChartWidget::leaveEvent(QEvent* event) {
    m_chart.mouseLeave();
    QWidget::leaveEvent(event);
}

void ChartWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // The metrics take the new font before the chart is told that its texts changed, so that
        // it can measure with the new sizes.
        m_metrics.setFont(font());
        m_chart.textsChanged();
        update();
    }
    QWidget::changeEvent(event);
}
