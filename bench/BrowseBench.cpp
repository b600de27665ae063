// Browse of a large log in the window, and what the user does next, as the user does it:
// the main dialog on Qt's offscreen platform, Enter on "瀏覽", the log's path typed into
// the real file dialog; Page Down held and End on the list; a click on each heading; Ctrl+G
// for the chart and one more click with the chart open. Everything goes through Qt's
// widgets, and each step counts as done only when the list shows every record, the title
// names the log and nothing shows progress any more, however the window gets there (at
// once, or with the work on another thread while it keeps painting); then it is painted.
//
// Prints a table: elapsed and process processor seconds, resident and peak resident
// memory, the bytes per record above the log's size and the window's own, the load average;
// "MISSED" beside a missed target. Ends with status 1 only when the window failed: no rows, the
// wrong count, no title, no chart, a step that never finished.
//
//   bench-browse LOG     (make-bench-log LOG 1000000 writes a minute log;
//                         make-bench-log --samples year_X.dat a year of samples)

#include <time.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/LogViewDialog.h"
#include "datalog/LogFormat.h"
#include "platform/os/Memory.h"
#include "platform/ui/ListSelection.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/qt/ListView.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "tools/ModalDriver.h"

namespace {

using Clock = std::chrono::steady_clock;

// Targets, for a year of one-second samples; every log is held to them.
constexpr double kBrowseSeconds = 1.0;
constexpr double kSortSeconds = 2.0;
constexpr double kFrameSeconds = 0.050;
constexpr double kListedBytesPerRecord = 24;  // above the log's size, listed or sorted
constexpr double kSortScratchPerRecord = 24;  // more, while a sort runs
constexpr double kChartBytesPerRecord = 8;    // more, with the chart open

// A step the window has not finished by then has failed.
constexpr double kStepTimeoutSeconds = 300;
constexpr int kPageDowns = 200;
// The most rows the window copies to the clipboard.
constexpr int kClipboardRows = 1000000;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Bytes of a "Vm...:  N kB" line of /proc/self/status.
double StatusBytes(const char* pszField) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(pszField, 0) == 0) {
            return std::atof(line.c_str() + std::strlen(pszField)) * 1024.0;
        }
    }
    return 0;
}

// Starts the peak resident size (VmHWM) again from the current one, so that each step
// reports its own peak. False where the kernel does not allow it: peaks then run from the
// start.
bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

double LoadAverage1() {
    return std::atof(LoadAverage().c_str());
}

// Where a step started: elapsed and processor time.
struct Mark {
    Clock::time_point wall = Clock::now();
    double cpu = ProcessCpuSeconds();
};

struct Step {
    std::string name;
    double wall = 0;
    double cpu = 0;
    double wallTarget = 0;  // 0: for reference
    double rss = 0;         // after the step
    double peak = 0;        // during the step
    double rssBudget = 0;   // bytes per record above the log's size; 0: none
    double peakBudget = 0;
    double load = 0;
    std::string shown;  // what the list shows afterwards
};

Step Finish(const std::string& name, const Mark& start) {
    Step step;
    step.name = name;
    step.wall = std::chrono::duration<double>(Clock::now() - start.wall).count();
    step.cpu = ProcessCpuSeconds() - start.cpu;
    step.rss = StatusBytes("VmRSS:");
    step.peak = StatusBytes("VmHWM:");
    step.load = LoadAverage1();
    return step;
}

// Work in the background shows as a busy cursor, or a progress bar or dialog that has not
// reached its end (one that rests full or reset after the work says nothing).
bool ShowsProgress() {
    if (QApplication::overrideCursor() != nullptr) {
        return true;
    }
    const auto running = [](int value, int minimum, int maximum) {
        return minimum == maximum || (value >= minimum && value < maximum);
    };
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->isVisible()) {
            continue;
        }
        if (auto* bar = qobject_cast<QProgressBar*>(w);
            bar && running(bar->value(), bar->minimum(), bar->maximum())) {
            return true;
        }
        if (auto* box = qobject_cast<QProgressDialog*>(w);
            box && running(box->value(), box->minimum(), box->maximum())) {
            return true;
        }
    }
    return false;
}

// Runs the event loop until `done` holds; false when it still does not after the timeout.
bool WaitUntil(const std::function<bool()>& done) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(kStepTimeoutSeconds);
    QApplication::processEvents();
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        QApplication::processEvents();
    }
    return true;
}

// Lets queued work run, then paints the list at once.
void Paint(uiqt::ListView* view) {
    QApplication::processEvents();
    view->viewport()->repaint();
    view->Header()->viewport()->repaint();
}

QString Cell(uiqt::ListView* view, int row, int column) {
    return view->model()->index(row, column).data().toString().trimmed();
}

// The sorted column's first and last texts, to compare runs by.
std::string Ends(uiqt::ListView* view, int column) {
    const int rows = view->model()->rowCount();
    if (rows == 0) {
        return {};
    }
    return (Cell(view, 0, column) + " .. " + Cell(view, rows - 1, column)).toStdString();
}

// A visible window beside the dialog that is neither a dialog nor a popup: the chart.
QWidget* OtherWindow(QWidget* dialog) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != dialog && w->isVisible() && qobject_cast<QDialog*>(w) == nullptr &&
            (w->windowType() == Qt::Window || w->windowType() == Qt::Tool)) {
            return w;
        }
    }
    return nullptr;
}

// One key press on the list and its repaint: elapsed and processor seconds.
struct Frame {
    double wall = 0;
    double cpu = 0;
};

Frame PressAndPaint(uiqt::ListView* view, int key, bool bAutoRepeat) {
    const Mark start;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), bAutoRepeat);
    QApplication::sendEvent(view, &press);
    Paint(view);
    return {std::chrono::duration<double>(Clock::now() - start.wall).count(),
            ProcessCpuSeconds() - start.cpu};
}

// Page Down held on the list (each repeat painted), then End.
struct Scrolling {
    std::vector<Frame> pageDowns;
    Frame end;
    int row = -1;  // the current row afterwards
};

Scrolling Scroll(uiqt::ListView* view) {
    Scrolling scrolling;
    for (int i = 0; i < kPageDowns; ++i) {
        scrolling.pageDowns.push_back(PressAndPaint(view, Qt::Key_PageDown, i > 0));
    }
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(view, &release);
    scrolling.end = PressAndPaint(view, Qt::Key_End, false);
    QKeyEvent endRelease(QEvent::KeyRelease, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(view, &endRelease);
    scrolling.row = view->currentIndex().row();
    return scrolling;
}

void PrintScrolling(const Scrolling& s) {
    if (s.pageDowns.empty()) {
        return;
    }
    std::vector<double> walls;
    for (const Frame& f : s.pageDowns) {
        walls.push_back(f.wall);
    }
    const auto slowest =
        std::max_element(s.pageDowns.begin(), s.pageDowns.end(),
                         [](const Frame& a, const Frame& b) { return a.wall < b.wall; });
    std::sort(walls.begin(), walls.end());
    const double worst = std::max(slowest->wall, s.end.wall);
    std::printf(
        "\n%d Page Down held, each painted: max %.1f ms (press %d, %.1f ms processor), median "
        "%.1f ms; then End %.1f ms (%.1f ms processor), on row %d\n"
        "  target: no frame over %.0f ms%s\n",
        static_cast<int>(s.pageDowns.size()), slowest->wall * 1e3,
        static_cast<int>(slowest - s.pageDowns.begin()) + 1, slowest->cpu * 1e3,
        walls[walls.size() / 2] * 1e3, s.end.wall * 1e3, s.end.cpu * 1e3, s.row,
        kFrameSeconds * 1e3, worst > kFrameSeconds ? "   MISSED" : "");
}

// A heading scrolled into view first, outside the timing, so that the click reaches it.
void ShowHeading(uiqt::ListView* view, int column) {
    QHeaderView* header = view->Header();
    const int x = header->sectionViewportPosition(column);
    if (x < 0 || x + 5 >= header->viewport()->width()) {
        view->horizontalScrollBar()->setValue(header->sectionPosition(column));
        QApplication::processEvents();
    }
}

class Report {
public:
    Report(double fileBytes, double records) : m_fileBytes(fileBytes), m_records(records) {}

    // The window's own memory does not count against the log: on a small log it would
    // swamp the figure, on a year it is about one byte a record.
    void SetWindowBytes(double windowBytes) { m_windowBytes = windowBytes; }
    double PerRecord(double bytes) const {
        return (bytes - m_windowBytes - m_fileBytes) / m_records;
    }

    void Print(const std::vector<Step>& steps) const {
        std::printf("%-24s %7s %7s %-11s %8s %8s %7s %7s %-21s %5s  %s\n", "step", "wall s",
                    "cpu s", "target", "rss MiB", "peak MiB", "rss B/r", "peak B/r",
                    "memory target B/r", "load", "sorted column, first .. last row");
        for (const Step& s : steps) {
            char target[32] = "";
            if (s.wallTarget > 0) {
                std::snprintf(target, sizeof target, "%.1f%s", s.wallTarget,
                              s.wall > s.wallTarget ? " MISSED" : "");
            }
            char memory[48] = "";
            if (s.rssBudget > 0) {
                const bool missed = PerRecord(s.rss) > s.rssBudget ||
                                    (s.peakBudget > 0 && PerRecord(s.peak) > s.peakBudget);
                std::snprintf(memory, sizeof memory, "%.0f / %.0f%s", s.rssBudget, s.peakBudget,
                              missed ? " MISSED" : "");
            }
            std::printf("%-24s %7.3f %7.3f %-11s %8.1f %8.1f %7.1f %7.1f %-21s %5.2f  %s\n",
                        s.name.c_str(), s.wall, s.cpu, target, s.rss / 1048576.0,
                        s.peak / 1048576.0, PerRecord(s.rss), PerRecord(s.peak), memory, s.load,
                        s.shown.c_str());
        }
    }

private:
    double m_fileBytes;
    double m_records;
    double m_windowBytes = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s LOG\n", argv[0]);
        return 2;
    }
    // As the program starts itself: the allocator on huge pages.
    os::StartWithHugePageAllocator(argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_ALL, "");
    AfxSetResourceHandle(&QuarnelResources());
    const QFileInfo file(QString::fromLocal8Bit(argv[1]));
    const QString log = file.absoluteFilePath();
    const QString base = file.completeBaseName();
    const std::optional<LogKind> kind =
        LogKindFromLetter(base.isEmpty() ? '\0' : base.back().toLatin1());
    const int recordSize = kind ? RecordSize(*kind) : 0;
    if (!file.isFile() || recordSize == 0) {
        std::fprintf(stderr, "bench-browse: %s is no log (X, M, H or D before the extension)\n",
                     argv[1]);
        return 2;
    }
    const double fileBytes = static_cast<double>(file.size());
    const int expectedRows = static_cast<int>(file.size() / recordSize);
    const double records = std::max(1, expectedRows);
    Report report(fileBytes, records);
    const bool peaksPerStep = ResetPeak();

    std::printf("log      %s\n", argv[1]);
    std::printf("records  %d of %d bytes, %.0f bytes (%.1f MiB); load average %s at the start\n",
                expectedRows, recordSize, fileBytes, fileBytes / 1048576.0, LoadAverage().c_str());
    std::printf("memory   B/r: bytes per record above the log's size; target: rss / peak%s\n",
                peaksPerStep ? "" : " (peaks since the start: no /proc/self/clear_refs)");

    // Message boxes are answered and kept, to say what the window said.
    std::vector<std::string> messages;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&messages] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            messages.push_back(box->text().toStdString());
            // A question (rows to a file instead of the clipboard) is answered yes.
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                yes->click();
            } else {
                box->accept();
            }
        }
    });
    answer.start(20);

    std::vector<Step> steps;
    std::vector<std::string> failures;
    Scrolling scrolling;
    CLogViewDialog dialog;
    testing_modal::WhenModal<QDialog>([&](QDialog* window) {
        window->activateWindow();
        QApplication::processEvents();
        auto* view = window->findChild<uiqt::ListView*>();
        const double before = StatusBytes("VmRSS:");
        report.SetWindowBytes(before);
        std::printf("window   %.1f MiB resident before the Browse; B/r counts above it\n\n",
                    before / 1048576.0);
        const auto listed = [&] {
            return view->model()->rowCount() == expectedRows && window->windowTitle() == log &&
                   !ShowsProgress();
        };

        // Browse, from the file dialog's accept to the first rows painted.
        std::optional<Mark> accepted;
        testing_modal::WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(log);
            ResetPeak();
            accepted.emplace();
            QMetaObject::invokeMethod(chooser, "accept");
        });
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(window->focusWidget(), &enter);
        if (!accepted || !WaitUntil(listed)) {
            failures.push_back(
                accepted
                    ? "the Browse did not finish: " + std::to_string(view->model()->rowCount()) +
                          " rows, title \"" + window->windowTitle().toStdString() + "\""
                    : "no file dialog");
            dialog.EndDialog(IDCANCEL);
            return;
        }
        Paint(view);
        Step browse = Finish("browse, painted", *accepted);
        browse.wallTarget = kBrowseSeconds;
        browse.rssBudget = kListedBytesPerRecord;
        browse.peakBudget = kListedBytesPerRecord;
        browse.shown = std::to_string(view->model()->rowCount()) + " rows";
        steps.push_back(browse);

        const int columns = view->model()->columnCount();
        scrolling = Scroll(view);

        // A click on each heading in turn: each click sorts the whole list anew, ascending.
        for (int column = 0; column < columns; ++column) {
            ShowHeading(view, column);
            ResetPeak();
            const Mark start;
            testing_modal::ClickHeading(view, column);
            if (!WaitUntil(listed)) {
                failures.push_back("a sort did not finish");
                break;
            }
            Paint(view);
            Step sort = Finish(
                "sort " +
                    view->model()->headerData(column, Qt::Horizontal).toString().toStdString(),
                start);
            sort.wallTarget = kSortSeconds;
            sort.rssBudget = kListedBytesPerRecord;
            sort.peakBudget = kListedBytesPerRecord + kSortScratchPerRecord;
            sort.shown = Ends(view, column);
            steps.push_back(sort);
        }

        // Copies: a million rows to the clipboard, then every row, which the window offers to
        // write to a file instead.
        const int copied = std::min(expectedRows, kClipboardRows);
        SelectRowRuns(dialog.GetList(), {{0, copied - 1}}, 0);
        QGuiApplication::clipboard()->clear();
        window->activateWindow();
        view->setFocus();  // as a click on a row gives it
        QApplication::processEvents();
        ResetPeak();
        const Mark copyStart;
        testing_modal::PressKey(window, Qt::Key_C, Qt::ControlModifier);
        if (WaitUntil([] {
                return !ShowsProgress() && !QGuiApplication::clipboard()->text().isEmpty();
            })) {
            Step copy = Finish("copy " + std::to_string(copied) + " rows", copyStart);
            copy.shown = std::to_string(QGuiApplication::clipboard()->text().size()) +
                         " characters on the clipboard";
            steps.push_back(copy);
        } else {
            failures.push_back("the copy did not finish");
        }
        QGuiApplication::clipboard()->clear();
        const QString rowsFile = QDir::temp().filePath(QStringLiteral("bench-browse-rows.txt"));
        QFile::remove(rowsFile);
        testing_modal::WhenModal<QFileDialog>([&](QFileDialog* chooser) {
            chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(rowsFile);
            QMetaObject::invokeMethod(chooser, "accept");
        });
        testing_modal::PressKey(window, Qt::Key_A, Qt::ControlModifier);
        ResetPeak();
        const Mark allStart;
        testing_modal::PressKey(window, Qt::Key_C, Qt::ControlModifier);
        if (WaitUntil([&] { return !ShowsProgress() && QFile::exists(rowsFile); })) {
            Step all = Finish("Ctrl+A, Ctrl+C to a file", allStart);
            all.shown = std::to_string(QFileInfo(rowsFile).size() / 1048576) + " MiB of tab text";
            steps.push_back(all);
        } else {
            failures.push_back("the rows were not written to a file");
        }
        QFile::remove(rowsFile);

        // Ctrl+G: the chart on top, then one more sort under it.
        window->activateWindow();
        QApplication::processEvents();
        const size_t messagesBefore = messages.size();
        ResetPeak();
        const Mark chartStart;
        testing_modal::PressKey(window, Qt::Key_G, Qt::ControlModifier);
        QWidget* chart = nullptr;
        WaitUntil([&] {
            chart = OtherWindow(window);
            return (chart != nullptr && !ShowsProgress()) || messages.size() > messagesBefore;
        });
        if (chart == nullptr) {
            failures.push_back("no chart");
        } else {
            QApplication::processEvents();
            chart->repaint();
            Step shown = Finish("chart (Ctrl+G), painted", chartStart);
            shown.rssBudget = kListedBytesPerRecord + kChartBytesPerRecord;
            shown.peakBudget = kListedBytesPerRecord + kChartBytesPerRecord;
            shown.shown = chart->windowTitle().toStdString();
            steps.push_back(shown);

            const int column = std::min(1, columns - 1);
            ShowHeading(view, column);
            ResetPeak();
            const Mark start;
            testing_modal::ClickHeading(view, column);
            if (WaitUntil(listed)) {
                Paint(view);
                Step sort = Finish("  sort with the chart", start);
                sort.wallTarget = kSortSeconds;
                sort.rssBudget = kListedBytesPerRecord + kChartBytesPerRecord;
                sort.peakBudget =
                    kListedBytesPerRecord + kChartBytesPerRecord + kSortScratchPerRecord;
                sort.shown = Ends(view, column);
                steps.push_back(sort);
            } else {
                failures.push_back("the sort with the chart did not finish");
            }
        }
        dialog.EndDialog(IDCANCEL);
    });
    dialog.DoModal();

    report.Print(steps);
    PrintScrolling(scrolling);
    std::printf("load average %s at the end\n", LoadAverage().c_str());
    for (const std::string& text : messages) {
        std::printf("the window said: %s\n", text.c_str());
    }
    if (steps.empty()) {
        failures.push_back("nothing listed");
    }
    for (const std::string& failure : failures) {
        std::printf("FAILED: %s\n", failure.c_str());
    }
    return failures.empty() ? 0 : 1;
}
