// The chart window's picture, of a sample log of a day's readings every ten seconds, with
// an hour missing and some records whose time repeats (marked "X"), charted and saved as
// PNG; or that sample log alone, for the README's picture of the list beside the chart
// (scripts/screenshot.sh).
//
// usage: quarnel-chart-screenshot OUTPUT.png [LOG]   (needs a display, e.g. xvfb-run)
//        quarnel-chart-screenshot --write-log LOG
// With LOG, that log is charted instead.

#include <QApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "chart/qt/ChartWindow.h"
#include "datalog/LogFormat.h"

namespace {

// 2024/05/01 06:00:00 as the "Date time" column shows it.
constexpr int32_t kStart = 1714543200 + 28800;

bool WriteSampleLog(const char* path) {
    std::vector<uint8_t> bytes;
    auto append = [&](int32_t time, float value) {
        uint8_t record[kSampleRecordSize];
        EncodeSampleRecord({time, 0, value}, record);
        bytes.insert(bytes.end(), record, record + sizeof record);
    };
    for (int i = 0; i < 6 * 60 * 12; ++i) {  // twelve hours
        const int32_t time = kStart + i * 10;
        if (i >= 6 * 60 * 5 && i < 6 * 60 * 6) {
            continue;  // the logger was off for an hour
        }
        const double hours = i / 360.0;
        float value = static_cast<float>(18 + 6 * std::sin((hours - 3) * 0.5) +
                                         0.6 * std::sin(i * 0.37) * std::cos(i * 0.11));
        if (i == 6 * 60 * 8 + 17) {
            value += 9;  // a spike of one reading
        }
        append(time, value);
        if (i % 1500 == 700) {
            append(time, value + 0.4f);  // written twice: the first one gets the mark
        }
    }
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-log") == 0) {
        if (!WriteSampleLog(argv[2])) {
            std::fprintf(stderr, "quarnel-chart-screenshot: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fputs(
            "usage: quarnel-chart-screenshot OUTPUT.png [LOG]\n"
            "       quarnel-chart-screenshot --write-log LOG\n",
            stderr);
        return 2;
    }
    QTemporaryDir dir;
    const QString log =
        argc == 3 ? QString::fromLocal8Bit(argv[2]) : dir.filePath(QStringLiteral("station_X.dat"));
    if (argc == 2 && (!dir.isValid() || !WriteSampleLog(log.toLocal8Bit().constData()))) {
        std::fputs("quarnel-chart-screenshot: cannot write the sample log\n", stderr);
        return 1;
    }
    ChartWindow window;
    window.resize(960, 540);
    if (window.load(log).status != LogOpenStatus::Read) {
        std::fputs("quarnel-chart-screenshot: cannot read the sample log\n", stderr);
        return 1;
    }
    window.show();
    QApplication::processEvents();
    if (!window.saveImage(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "quarnel-chart-screenshot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
