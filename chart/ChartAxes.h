// The chart's two axes as Qt Charts category axes, so that every tick gets the label we
// make: time labels in two levels (TimeTicks.h), value labels on round steps (ValueTicks.h).
#pragma once

#include <QRect>

class QCategoryAxis;
class QChart;

class ChartAxes {
public:
    // Adds the axes to chart, time at the bottom, values on the left.
    explicit ChartAxes(QChart* chart);
    ChartAxes(const ChartAxes&) = delete;
    ChartAxes& operator=(const ChartAxes&) = delete;

    QCategoryAxis* time() const { return m_time; }
    QCategoryAxis* value() const { return m_value; }

    // Labels the times [from, to) and the values [low, high] of the plot (the chart's
    // coordinates); without records, nothing is labelled.
    void place(const QRect& plot, double from, double to, double low, double high, bool records);

private:
    void placeValues(const QRect& plot, double low, double high, bool records);
    void placeTimes(const QRect& plot, double from, double to, bool records);
    int digitWidth() const;    // of the widest character of a time label
    int contentsLeft() const;  // where Qt Charts lets labels begin, in the chart's coordinates

    QChart* m_chart;
    QCategoryAxis* m_time;
    QCategoryAxis* m_value;
    int m_valueLabelsWidth = 0;  // of the widest value label placed, spaces in front included
};
