// A million rows of a minute log's seven texts in the sortable list: time to append them
// with AddRow, time of a click's sort on each column (beside GNU sort of the same texts
// in the same locale), and the memory the rows, their copies and the view take per row.
//
//   bench-listview [rows]      (the locale is en_US.UTF-8 when generated, else the user's)
#include <malloc.h>
#include <time.h>

#include <QApplication>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "listview/SortListCtrl.h"
#include "platform/ui/qt/WindowLink.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Processor time of this thread: on a machine shared with other work, the elapsed time of
// a click grows with the load while this stays what the click itself costs.
double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

size_t MallocBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

long RssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

constexpr int kColumns = 7;
constexpr const char* kSpec =
    "TimeT,70;Date time,130;AL Q P E,60;Last Value,90;Max Value,90;Min Value,90;Avg Value,90";

// The texts of minute records as the listing makes them, mostly in time order with some
// repeats and stragglers, all in one buffer.
struct Texts {
    std::vector<char> bytes;
    std::vector<size_t> starts;  // kColumns per row
    const char* At(size_t row, int column) const {
        return bytes.data() + starts[row * kColumns + column];
    }
};

Texts MakeTexts(size_t nRows) {
    Texts texts;
    texts.starts.reserve(nRows * kColumns);
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> value(-50.0, 1500.0);
    long t = 757382400;  // 2024-01-01, seconds since 2000-01-01
    char buffer[64];
    auto add = [&](const char* s) {
        texts.starts.push_back(texts.bytes.size());
        texts.bytes.insert(texts.bytes.end(), s, s + std::strlen(s) + 1);
    };
    for (size_t i = 0; i < nRows; ++i) {
        t += (rng() % 50 == 0) ? -600 : 60;
        const long minutes = t / 60;
        const long days = minutes / 1440;
        std::snprintf(buffer, sizeof buffer, "%ld", t);
        add(buffer);
        // Calendar fields by a plain day count from 2000-01-01 (good enough for texts).
        long y = 2000, d = days;
        while (d >= 365 + (y % 4 == 0)) {
            d -= 365 + (y % 4 == 0);
            ++y;
        }
        std::snprintf(buffer, sizeof buffer, "%ld/%02ld/%02ld %02ld:%02ld:%02d", y, d / 31 + 1,
                      d % 28 + 1, (minutes / 60) % 24, minutes % 60, 0);
        add(buffer);
        std::snprintf(buffer, sizeof buffer, "%02u %u %u %s", unsigned(rng() % 4),
                      unsigned(rng() % 2), unsigned(rng() % 2), rng() % 20 == 0 ? "X" : " ");
        add(buffer);
        const double last = value(rng);
        const double spread = value(rng) / 20;
        for (double v : {last, last + spread, last - spread, last + spread / 3}) {
            std::snprintf(buffer, sizeof buffer, "%10.2f", v);
            add(buffer);
        }
    }
    return texts;
}

double GnuSortSeconds(const Texts& texts, size_t nRows, int column, const char* locale) {
    const std::string path = "/tmp/quarnel-bench-column.txt";
    {
        std::ofstream out(path);
        for (size_t i = 0; i < nRows; ++i) {
            out << texts.At(i, column) << '\n';
        }
    }
    const std::string command =
        std::string("LC_ALL=") + locale + " sort -S 1G --parallel=1 -o /dev/null " + path;
    const auto start = Clock::now();
    const int rc = std::system(command.c_str());
    const double seconds = Seconds(start);
    std::remove(path.c_str());
    return rc == 0 ? seconds : -1.0;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t nRows = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    const char* locale = std::setlocale(LC_ALL, "en_US.UTF-8") ? "en_US.UTF-8" : "";
    if (*locale == '\0') {
        std::setlocale(LC_ALL, "");
        locale = std::setlocale(LC_ALL, nullptr);
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::printf("rows %zu, locale %s\n", nRows, locale);

    const Texts texts = MakeTexts(nRows);
    QWidget window;
    window.resize(800, 600);
    CWnd parent;
    parent.Attach(uiqt::ToHwnd(&window));
    CSortListCtrl list;
    list.Create(LVS_REPORT, RECT{0, 0, 780, 580}, &parent, 1001);
    list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    list.SetColumns(kSpec);
    window.show();
    app.processEvents();

    malloc_trim(0);
    const size_t nMallocBefore = MallocBytes();
    const long nRssBefore = RssKiB();
    auto start = Clock::now();
    for (size_t i = 0; i < nRows; ++i) {
        list.AddRow(texts.At(i, 0), texts.At(i, 1), texts.At(i, 2), texts.At(i, 3), texts.At(i, 4),
                    texts.At(i, 5), texts.At(i, 6));
    }
    const double addSeconds = Seconds(start);
    start = Clock::now();
    app.processEvents();  // the view hears of the new rows and paints them
    const double showSeconds = Seconds(start);
    const size_t nMallocAfter = MallocBytes();
    const long nRssAfter = RssKiB();
    std::printf("AddRow x %zu: %.3f s; view told and painted: %.3f s\n", nRows, addSeconds,
                showSeconds);
    std::printf("memory: %.1f bytes/row allocated, %.1f bytes/row resident\n",
                static_cast<double>(nMallocAfter - nMallocBefore) / nRows,
                (nRssAfter - nRssBefore) * 1024.0 / nRows);

    // "append" as the second argument stops here, to profile the append alone.
    const bool bSorts = !(argc > 2 && std::strcmp(argv[2], "append") == 0);
    for (int column = 0; bSorts && column < kColumns; ++column) {
        start = Clock::now();
        double cpu = ThreadCpuSeconds();
        list.SortByColumn(column, TRUE);
        app.processEvents();
        const double ascending = Seconds(start);
        const double ascendingCpu = ThreadCpuSeconds() - cpu;
        start = Clock::now();
        cpu = ThreadCpuSeconds();
        list.SortByColumn(column, FALSE);
        app.processEvents();
        const double descending = Seconds(start);
        const double descendingCpu = ThreadCpuSeconds() - cpu;
        const double gnu = GnuSortSeconds(texts, nRows, column, locale);
        std::printf(
            "column %d: sort %.3f s ascending, %.3f s descending (processor %.3f s, %.3f s); "
            "GNU sort %.3f s\n",
            column, ascending, descending, ascendingCpu, descendingCpu, gnu);
    }
    list.DestroyWindow();
    parent.Detach();
    return 0;
}
