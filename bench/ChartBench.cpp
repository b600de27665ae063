// Times the chart window on a large minute log: from the command to the first painted chart
// at 1600x1000 (reading the file included), zoom and resize steps, and the memory the chart
// keeps per record. With --all-points it instead hands every record to a Qt Charts line
// series, for comparison.
//
// usage: bench-chart LOG [--all-points]

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "chart/ChartWindow.h"
#include "chart/LogChartView.h"
#include "chart/PlotLayer.h"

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

// Paints the view as the window system would after a change: once, when the event loop
// delivers the updates the change has queued. Painting at once and then letting the loop
// run would paint the view twice, the second time for the scene's queued updates.
void Paint(QWidget* view) {
    PaintCounter counter;
    view->installEventFilter(&counter);
    QApplication::processEvents();
    if (counter.paints == 0) {
        view->repaint();
    }
    view->removeEventFilter(&counter);
}

int AllPoints(const char* path) {
    LogSeries series;
    if (LoadLogSeries(path, series).status != SeriesLoad::Loaded) {
        std::fprintf(stderr, "bench-chart: cannot read %s\n", path);
        return 2;
    }
    QElapsedTimer timer;
    const double cpuStart = CpuMilliseconds();
    timer.start();
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(series.size()));
    for (size_t i = 0; i < series.size(); ++i) {
        points.append(QPointF(series.times[i], series.last[i]));
    }
    auto* line = new QLineSeries;
    line->replace(points);
    auto* chart = new QChart;
    chart->addSeries(line);
    chart->createDefaultAxes();
    QChartView view(chart);
    view.resize(1600, 1000);
    view.show();
    Paint(view.viewport());
    std::printf(
        "Qt Charts, all %zu points: first painted chart %.0f ms elapsed, %.0f ms processor\n",
        series.size(), Milliseconds(timer), CpuMilliseconds() - cpuStart);
    timer.restart();
    Paint(view.viewport());
    std::printf("Qt Charts, all points: repaint %.0f ms\n", Milliseconds(timer));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench-chart LOG [--all-points]\n", stderr);
        return 2;
    }
    if (argc > 2 && std::strcmp(argv[2], "--all-points") == 0) {
        return AllPoints(argv[1]);
    }

    ChartWindow window;
    window.resize(1600, 1000);
    window.show();
    QApplication::processEvents();
    const long before = ResidentKiB("VmRSS:");

    QElapsedTimer timer;
    const double cpuStart = CpuMilliseconds();
    timer.start();
    if (window.load(QString::fromLocal8Bit(argv[1])).status != SeriesLoad::Loaded) {
        std::fprintf(stderr, "bench-chart: cannot read %s\n", argv[1]);
        return 2;
    }
    const double loaded = Milliseconds(timer);
    LogChartView* view = window.view();
    Paint(view->viewport());
    const double painted = Milliseconds(timer);
    const double paintedCpu = CpuMilliseconds() - cpuStart;
    const size_t n = view->series()->size();
    const long after = ResidentKiB("VmRSS:");
    std::printf("records: %zu, plot %dx%d\n", n, view->plotRect().width(),
                view->plotRect().height());
    std::printf("first painted chart: %.0f ms elapsed, %.0f ms processor (file read %.0f ms)\n",
                painted, paintedCpu, loaded);
    std::printf("memory kept: %.1f bytes per record (peak resident %ld MiB)\n",
                (after - before) * 1024.0 / static_cast<double>(n), ResidentKiB("VmHWM:") / 1024);
    std::printf("points painted at the full view: %zu\n", view->plotLayer()->pointCount());

    // Zoom in by halves down to a day and beyond, then out again, each step painted.
    double worst = 0;
    double worstCpu = 0;
    int steps = 0;
    const double from = view->visibleFrom();
    const double to = view->visibleTo();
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
        view->showTimes(middle - span / 2, middle + span / 2);
        Paint(view->viewport());
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("zoom: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n", steps, worst,
                worstCpu);

    view->resetView();
    worst = 0;
    worstCpu = 0;
    steps = 0;
    for (int i = 0; i < 8; ++i) {
        const double cpu = CpuMilliseconds();
        timer.restart();
        window.resize(1600 - i * 100, 1000 - i * 50);
        Paint(view->viewport());
        worst = std::max(worst, Milliseconds(timer));
        worstCpu = std::max(worstCpu, CpuMilliseconds() - cpu);
        ++steps;
    }
    std::printf("resize: %d steps, slowest %.1f ms elapsed, %.1f ms processor\n", steps, worst,
                worstCpu);
    return 0;
}
