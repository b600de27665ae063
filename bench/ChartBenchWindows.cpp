// Times the chart's window on Windows (under wine in CI) over a log the list has already
// read, as bench-chart does on Linux: Ctrl+G's work to the first painted chart at 1600x1000,
// then zoom keys and wheel notches, each painted, and resize steps.
//
// usage: bench-chart-win LOG

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "bench/ChartBenchWin32.h"
#include "chart/ChartLauncher.h"
#include "chart/win32/ChartWindowWin.h"
#include "datalog/LogTable.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The two maxima are kept independently, so elapsed and cpu may come from different steps.
struct Slowest {
    double elapsed = 0;
    double cpu = 0;
    int steps = 0;
};

// Runs step, then paints; the slowest step's times are kept.
template <typename Step>
void Time(Slowest& slowest, void* hWnd, Step step) {
    const double cpu = chartbench::cpuMilliseconds();
    // The clock starts after the first processor reading and is read again before the second, so
    // neither query counts as elapsed time.
    const Clock::time_point start = Clock::now();
    step();
    chartbench::paintNow(hWnd);
    slowest.elapsed = std::max(slowest.elapsed, millisecondsSince(start));
    slowest.cpu = std::max(slowest.cpu, chartbench::cpuMilliseconds() - cpu);
    ++slowest.steps;
}

}  // namespace

// Returns 2 for wrong arguments, an unreadable log or no chart, and 0 once all the timings are
// printed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: bench-chart-win LOG\n", stderr);
        return 2;
    }
    Clock::time_point start = Clock::now();
    LogTable::Opened opened = LogTable::Open(argv[1]);
    const double read = millisecondsSince(start);
    if (opened.status != LogOpenStatus::Read || !opened.pTable) {
        std::fprintf(stderr, "bench-chart-win: cannot read %s\n", argv[1]);
        return 2;
    }
    // Taken now because the table is moved into ShowLogChart below.
    const size_t n = opened.pTable->Count();
    // Only the address matters: it is the key under which the chart is shown, found and closed, so
    // all three calls must pass the same one.
    static int owner = 0;

    // The first paint at the window's first size, then the same at 1600x1000.
    const double cpuStart = chartbench::cpuMilliseconds();
    // Restarted here so that reading the table stays out of the chart's figure, which runs from
    // ShowLogChart to the end of the first paint.
    start = Clock::now();
    if (!ShowLogChart(&owner, argv[1], std::move(opened.pTable), nullptr)) {
        std::fputs("bench-chart-win: no chart\n", stderr);
        return 2;
    }
    ChartWindowWin* pWindow = findLogChartWindow(&owner);
    void* hWnd = pWindow->GetSafeHwnd();
    chartbench::paintNow(hWnd);
    const double painted = millisecondsSince(start);
    const double paintedCpu = chartbench::cpuMilliseconds() - cpuStart;
    // The first size has to be saved before the resize below, since the report prints it beside
    // the first paint's times.
    const int nFirstWidth = pWindow->chart().width();
    const int nFirstHeight = pWindow->chart().height();
    Slowest large;
    Time(large, hWnd, [&] { chartbench::sizeClient(hWnd, 1600, 1000); });
    // Read after the resize, so the plot size printed is the one at 1600x1000.
    const LogChart& chart = pWindow->chart();
    std::printf("records: %zu, plot %.0fx%.0f\n", n, chart.plotRect().width,
                chart.plotRect().height);
    std::printf("table read as the list reads it: %.0f ms (not the chart's)\n", read);
    std::printf(
        "Ctrl+G's work to the first painted chart (%dx%d): %.0f ms elapsed, %.0f ms processor\n",
        nFirstWidth, nFirstHeight, painted, paintedCpu);
    std::printf("grown to 1600x1000, painted: %.0f ms elapsed, %.0f ms processor\n", large.elapsed,
                large.cpu);

    Slowest keys;
    for (int i = 0; i < 12; ++i) {
        // Steps 0 to 5 send kAdd and 6 to 11 kSubtract, so the zoom goes in six times and then
        // back out; the slowest of both directions is reported.
        Time(keys, hWnd,
             [&] { chartbench::Key(hWnd, i < 6 ? chartbench::kAdd : chartbench::kSubtract); });
    }
    Slowest wheel;
    for (int i = 0; i < 12; ++i) {
        // The same pattern as the keys: six notches up, then six down.
        Time(wheel, hWnd, [&] { chartbench::wheel(hWnd, i < 6); });
    }
    std::printf("a zoom key, painted (slowest of %d): %.1f ms elapsed, %.1f ms processor\n",
                keys.steps, keys.elapsed, keys.cpu);
    std::printf("a wheel notch, painted (slowest of %d): %.1f ms elapsed, %.1f ms processor\n",
                wheel.steps, wheel.elapsed, wheel.cpu);

    Slowest sizes;
    for (int i = 0; i < 8; ++i) {
        // Each step takes 40 by 25 pixels off, which keeps the 8:5 shape: 1560x975 first, 1280x800
        // last. Every step changes the size, so none repeats the one before.
        Time(sizes, hWnd,
             [&] { chartbench::sizeClient(hWnd, 1600 - 40 * (i + 1), 1000 - 25 * (i + 1)); });
    }
    std::printf("a resize step, painted (slowest of %d): %.1f ms elapsed, %.1f ms processor\n",
                sizes.steps, sizes.elapsed, sizes.cpu);
    CloseLogChart(&owner);
    return 0;
}
