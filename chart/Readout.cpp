#include "chart/Readout.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QPen>

namespace {

constexpr double kRingRadius = 5;
constexpr double kPadding = 4;   // between the box's edge and its text
constexpr QPointF kInset(6, 4);  // from the plot's corner to the box

// The list's text of a cell, without the padding that aligns its column.
QString CellText(const LogRowTexts& row, int column) {
    return QString::fromUtf8(row.szTexts[column]).trimmed();
}

}  // namespace

Readout::Readout(QGraphicsItem* parent)
    : m_line(new QGraphicsLineItem(parent)),
      m_ring(new QGraphicsEllipseItem(parent)),
      m_box(new QGraphicsRectItem(parent)),
      m_text(new QGraphicsSimpleTextItem(m_box)) {
    m_line->setZValue(5);  // under the data (PlotLayer), which it must not hide
    m_line->setPen(QPen(QColor(120, 120, 120), 0, Qt::DashLine));
    m_ring->setZValue(21);
    m_ring->setPen(QPen(QColor(60, 60, 60), 1.5));
    m_ring->setRect(-kRingRadius, -kRingRadius, 2 * kRingRadius, 2 * kRingRadius);
    m_box->setZValue(22);
    m_box->setBrush(QColor(255, 255, 255, 235));
    m_box->setPen(QPen(QColor(170, 170, 170), 0));
    m_text->setPos(kPadding, kPadding);
    hide();
}

QString Readout::RecordText(const LogSeries& series, size_t position) {
    LogRowTexts row;
    series.table()->FormatRow(series.fileIndex(position), row);
    QString text = CellText(row, 1);
    text += QStringLiteral("   Last Value %1").arg(CellText(row, 3));
    if (series.isSummary()) {
        text += QStringLiteral("   Max Value %1   Min Value %2   Avg Value %3")
                    .arg(CellText(row, 4), CellText(row, 5), CellText(row, 6));
    }
    return text + QStringLiteral("   AL Q P E %1").arg(CellText(row, 2));
}

void Readout::show(const LogSeries& series, const PlotLayer::DrawnPoint& point, const QRect& plot) {
    m_line->setLine(point.at.x(), plot.top(), point.at.x(), plot.top() + plot.height());
    m_ring->setPos(point.at);
    m_text->setText(RecordText(series, point.position));
    const QRectF box = m_text->boundingRect().adjusted(0, 0, 2 * kPadding, 2 * kPadding);
    m_box->setRect(box);
    // Top left of the plot, or top right when the point read out lies under it there.
    QPointF at = plot.topLeft() + kInset;
    const QRectF ring = m_ring->rect().translated(point.at);
    if (box.translated(at).intersects(ring)) {
        at.setX(plot.left() + plot.width() - kInset.x() - box.width());
    }
    m_box->setPos(at);
    m_line->show();
    m_ring->show();
    m_box->show();
}

void Readout::hide() {
    m_line->hide();
    m_ring->hide();
    m_box->hide();
}

bool Readout::isVisible() const {
    return m_box->isVisible();
}

QString Readout::text() const {
    return isVisible() ? m_text->text() : QString();
}
