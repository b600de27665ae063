// What the cursor points at in the chart: a dashed line down the plot under the data, a
// ring around the drawn point, and the point's record as the list shows it, in a box at
// the plot's top.
#pragma once

#include <QRect>
#include <QString>

#include "chart/PlotLayer.h"

class QGraphicsEllipseItem;
class QGraphicsLineItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

class Readout {
public:
    // Its items become children of parent (the chart), hidden.
    explicit Readout(QGraphicsItem* parent);
    Readout(const Readout&) = delete;
    Readout& operator=(const Readout&) = delete;

    // Reads out the record of point, drawn in plot (the chart's coordinates).
    void show(const LogSeries& series, const PlotLayer::DrawnPoint& point, const QRect& plot);
    void hide();
    bool isVisible() const;
    QString text() const;  // empty while hidden

    // The texts of a record as the list shows them, with their headings.
    static QString RecordText(const LogSeries& series, size_t position);

private:
    QGraphicsLineItem* m_line;
    QGraphicsEllipseItem* m_ring;
    QGraphicsRectItem* m_box;  // the text's background, holding the text
    QGraphicsSimpleTextItem* m_text;
};
