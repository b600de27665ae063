#include "chart/ChartAxes.h"

#include <QCategoryAxis>
#include <QChart>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QtMath>
#include <algorithm>
#include <string_view>

#include "chart/TimeTicks.h"
#include "chart/ValueTicks.h"

namespace {

constexpr int kValueTickSpacing = 40;  // pixels per value tick at least
constexpr int kLabelRoom = 10;         // pixels Qt Charts keeps beside each axis label
constexpr int kDateDigits = 10;        // "2024/05/01", the widest line of a time label

void RemoveCategories(QCategoryAxis* axis) {
    for (const QString& label : axis->categoriesLabels()) {
        axis->remove(label);
    }
}

// A category label that no other one in the axis has: Qt Charts keys categories by label,
// and "06:00" comes back every day. The comment does not show.
QString UniqueLabel(QCategoryAxis* axis, const QString& label) {
    QString unique = label;
    for (int n = 1; axis->categoriesLabels().contains(unique); ++n) {
        unique = label + QStringLiteral("<!--%1-->").arg(n);
    }
    return unique;
}

}  // namespace

ChartAxes::ChartAxes(QChart* chart)
    : m_chart(chart), m_time(new QCategoryAxis), m_value(new QCategoryAxis) {
    m_time->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_value->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(m_time, Qt::AlignBottom);
    chart->addAxis(m_value, Qt::AlignLeft);
    // A label centred on the plot's right edge keeps its right half inside the window.
    QMargins margins = chart->margins();
    margins.setRight(std::max(margins.right(), (kDateDigits * digitWidth() + 1) / 2 + 6));
    chart->setMargins(margins);
}

void ChartAxes::place(const QRect& plot, double from, double to, double low, double high,
                      bool records) {
    placeValues(plot, low, high, records);
    placeTimes(plot, from, to, records);
}

int ChartAxes::digitWidth() const {
    const QFontMetrics metrics(m_time->labelsFont());
    int digit = 1;
    for (char c : std::string_view("0123456789/:")) {
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    }
    return digit;
}

int ChartAxes::contentsLeft() const {
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (m_chart->layout()) {
        m_chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    }
    return qCeil(left) + m_chart->margins().left();
}

void ChartAxes::placeValues(const QRect& plot, double low, double high, bool records) {
    RemoveCategories(m_value);
    m_value->setStartValue(low);
    m_value->setRange(low, high);
    if (!records) {
        m_valueLabelsWidth = 0;
        return;
    }
    const std::vector<ValueTick> ticks =
        makeValueTicks(low, high, std::max(2, plot.height() / kValueTickSpacing));
    const QFontMetrics metrics(m_value->labelsFont());
    QStringList labels;
    int widest = 0;
    qsizetype widestAt = 0;
    for (const ValueTick& tick : ticks) {
        labels.append(QString::fromStdString(tick.label));
        if (metrics.horizontalAdvance(labels.back()) > widest) {
            widest = metrics.horizontalAdvance(labels.back());
            widestAt = labels.size() - 1;
        }
    }
    // The time axis's labels reach half a date past the plot's left edge, and Qt Charts
    // hides one that reaches past the chart's margin: the value labels, right-aligned, are
    // widened with spaces in front to leave the first time label room there.
    const int room = (kDateDigits * digitWidth() + 1) / 2 + 2;
    const int beside = plot.left() - contentsLeft() - m_valueLabelsWidth;
    const QChar space(0x00A0);  // kept as it is by the labels' rich text
    for (int spaces = 0; !labels.isEmpty() && beside + widest < room && spaces < room; ++spaces) {
        labels[widestAt].prepend(space);
        widest = metrics.horizontalAdvance(labels[widestAt]);
    }
    m_valueLabelsWidth = widest;
    for (size_t i = 0; i < ticks.size(); ++i) {
        m_value->append(labels[static_cast<qsizetype>(i)], ticks[i].value);
    }
}

void ChartAxes::placeTimes(const QRect& plot, double from, double to, bool records) {
    RemoveCategories(m_time);
    m_time->setStartValue(from);
    m_time->setRange(from, to);
    if (!records) {
        return;  // no 1970 to show
    }
    const QFontMetrics metrics(m_time->labelsFont());
    // How far a label may reach past the plot: to the chart's margin on the left, where Qt
    // Charts would hide it, and to the window's edge on the right.
    const int overhang =
        std::max(0, std::min(plot.left() - contentsLeft(),
                             qRound(m_chart->size().width()) - (plot.left() + plot.width()) - 2));
    auto widthOf = [&](const TimeTick& tick) {
        return std::max(metrics.horizontalAdvance(QString::fromStdString(tick.label)),
                        metrics.horizontalAdvance(QString::fromStdString(tick.context)));
    };
    // Qt Charts cuts every label to the axis's width shared out among them all (the start
    // counts as one): fewer ticks until none is cut.
    std::vector<TimeTick> ticks;
    for (int pixels = plot.width(); pixels > 0; pixels = pixels * 3 / 4) {
        ticks = makeTimeTicks(from, to, pixels, digitWidth(), overhang);
        int widest = 0;
        for (const TimeTick& tick : ticks) {
            widest = std::max(widest, widthOf(tick));
        }
        if (ticks.size() <= 1 ||
            widest + kLabelRoom <= plot.width() / static_cast<int>(ticks.size() + 1)) {
            break;
        }
    }
    for (const TimeTick& tick : ticks) {
        const QString label = QString::fromStdString(tick.label);
        const QString text = tick.context.empty()
                                 ? label
                                 : QStringLiteral("<center>%1<br>%2</center>")
                                       .arg(label, QString::fromStdString(tick.context));
        m_time->append(UniqueLabel(m_time, text), tick.time);
    }
}
