// Times the chart window over a log the list has already read: from the command to the first
// painted chart at 1600x1000, built from the table with nothing read from disk, then zoom,
// cursor, record-showing and resize steps, and the resident memory the chart adds to the
// table's per record.
//
// usage: bench-chart LOG

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "chart/qt/ChartWidget.h"
#include "chart/qt/ChartWindow.h"
#include "datalog/LogTable.h"

namespace {

long ResidentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
        }
    }
    return 0;
}

// Processor time of the whole process, all threads: on a shared machine the elapsed
// time also holds the waits for a processor.
double CpuMilliseconds() {
    return std::clock() * 1000.0 / CLOCKS_PER_SEC;
}

double Milliseconds(const QElapsedTimer& timer) {
    return timer.nsecsElapsed() / 1e6;
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

// Paints the widget as the window system would after a change: once, when the event loop
// delivers the update the change has queued.
void Paint(QWidget* view) {
    PaintCounter counter;
    view->installEventFilter(&counter);
    QApplication::processEvents();
    if (counter.paints == 0) {
        view->repaint();
    }
    view->removeEventFilter(&counter);
}

// The log read as the list reads it, before the chart is asked for.
std::shared_ptr<const LogTable> ReadTable(const char* path, double* milliseconds) {
    QElapsedTimer timer;
    timer.start();
    LogTable::Opened opened = LogTable::Open(path);
    *milliseconds = Milliseconds(timer);
    if (opened.status != LogOpenStatus::Read) {
        std::fprintf(stderr, "bench-chart: cannot read %s\n", path);
    }
    return std::move(opened.pTable);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: bench-chart LOG\n", stderr);
        return 2;
    }

    ChartWindow window;
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    double read = 0;
    std::shared_ptr<const LogTable> table = ReadTable(argv[1], &read);
    if (!table) {
        return 2;
    }
    const size_t n = table->Count();
    // The peak counts from here: reading the table is the list's.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = ResidentKiB("VmRSS:");

    QElapsedTimer timer;
    const double cpuStart = CpuMilliseconds();
    timer.start();
    if (!window.showTable(table, QString::fromLocal8Bit(argv[1]))) {
        std::fputs("bench-chart: no memory for the chart\n", stderr);
        return 2;
    }
    const double built = Milliseconds(timer);
    ChartWidget* widget = window.widget();
    LogChart& view = widget->chart();
    Paint(widget);
    const double painted = Milliseconds(timer);
    const double paintedCpu = CpuMilliseconds() - cpuStart;
    const long after = ResidentKiB("VmRSS:");
    const long peak = ResidentKiB("VmHWM:");
    std::printf("records: %zu (%s), plot %.0fx%.0f\n", n,
                view.series()->inFileOrder() ? "in time order" : "not in time order",
                view.plotRect().width, view.plotRect().height);
    std::printf("table read as the list reads it: %.0f ms (not the chart's)\n", read);
    std::printf(
        "first painted chart from the table: %.0f ms elapsed, %.0f ms processor "
        "(the table handed over %.0f ms)\n",
        painted, paintedCpu, built);
    std::printf(
        "memory the chart adds to the table: %.2f bytes per record resident, peak %.2f "
        "(table %.1f bytes per record)\n",
        (after - before) * 1024.0 / static_cast<double>(n),
        (peak - before) * 1024.0 / static_cast<double>(n),
        static_cast<double>(table->RecordBytes()));
    table.reset();  // the chart holds it from here on, as after the list's next Browse

    // Zoom in by halves down to a day and beyond, then out again, each step painted.
    double worst = 0;
    double worstCpu = 0;
    int steps = 0;
    const double from = view.visibleFrom();
    const double to = view.visibleTo();
    std::vector<double> spans;
    for (double span = to - from; span > 3600; span /= 2) {
        spans.push_back(span);
    }
    std::vector<double> back(spans.rbegin(), spans.rend());
    spans.insert(spans.end(), back.begin(), back.end());
    for (double span : spans) {
        const double middle = from + (to - from) * 0.37;
        const double cpu = CpuMilliseconds();
        timer.restart();
        view.showTimes(middle - span / 2, middle + span / 2);
        widget->updateIfChanged();
        Paint(widget);
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("zoom: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n", steps, worst,
                worstCpu);

    // The zoom keys and the wheel as the user gives them, in and out around the middle.
    view.resetView();
    Paint(widget);
    worst = 0;
    worstCpu = 0;
    steps = 0;
    const ChartRect area = view.plotRect();
    const QPointF middle(area.left + area.width / 2, area.top + area.height / 2);
    for (int i = 0; i < 24; ++i) {
        const bool in = i % 12 < 6;
        const double cpu = CpuMilliseconds();
        timer.restart();
        if (i < 12) {
            QKeyEvent key(QEvent::KeyPress, in ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier,
                          in ? QStringLiteral("+") : QStringLiteral("-"));
            QApplication::sendEvent(widget, &key);
        } else {
            QWheelEvent wheel(middle, widget->mapToGlobal(middle), {}, QPoint(0, in ? 120 : -120),
                              Qt::NoButton, {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(widget, &wheel);
        }
        Paint(widget);
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("zoom keys and wheel: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n",
                steps, worst, worstCpu);

    // The cursor across the full view, the readout snapping to the nearest drawn point.
    view.resetView();
    widget->updateIfChanged();
    Paint(widget);
    worst = 0;
    worstCpu = 0;
    steps = 0;
    int readouts = 0;
    const ChartRect plot = view.plotRect();
    for (int i = 0; i < 40; ++i) {
        const QPointF at(plot.left + (i + 0.5) * plot.width / 40, plot.top + plot.height / 2);
        const double cpu = CpuMilliseconds();
        timer.restart();
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(widget, &move);
        Paint(widget);
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
        readouts += view.readoutRecord().has_value();
    }
    std::printf("cursor: %d moves (%d read out), slowest %.1f ms elapsed, %.1f ms processor\n",
                steps, readouts, worst, worstCpu);

    // The list's current row shown at a zoom of a 64th of the log: each record out of view.
    view.showTimes(from, from + (to - from) / 64);
    worst = 0;
    worstCpu = 0;
    steps = 0;
    for (int i = 1; i < 16; ++i) {
        const double cpu = CpuMilliseconds();
        timer.restart();
        window.showRecord(static_cast<qint64>(n * i / 16));
        Paint(widget);
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("showing a record: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n", steps,
                worst, worstCpu);

    view.resetView();
    worst = 0;
    worstCpu = 0;
    steps = 0;
    for (int i = 0; i < 8; ++i) {
        const double cpu = CpuMilliseconds();
        timer.restart();
        window.resize(1600 - i * 100, 1000 - i * 50);
        Paint(widget);
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("resize: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n", steps, worst,
                worstCpu);
    return 0;
}
