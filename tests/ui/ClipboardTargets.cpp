// What other programs get from the clipboard after a copy, asked for as they ask: xclip
// names the targets a terminal or an older toolkit requests (UTF8_STRING, STRING, TEXT)
// and reads the text through them. The offscreen platform has no X11 clipboard, so this
// runs on a real X server (xvfb-run) and exits 1 on a fault, saying which.
#include <QApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <string>

#include "platform/ui/WindowAdditions.h"

namespace {

// Runs xclip while this program goes on answering for its selection.
QByteArray Xclip(const QStringList& args) {
    QProcess xclip;
    QEventLoop loop;
    QObject::connect(&xclip, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xclip, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    xclip.start(QStringLiteral("xclip"), QStringList{"-o", "-selection", "clipboard"} + args);
    loop.exec();
    if (xclip.state() != QProcess::NotRunning) {
        xclip.kill();
        xclip.waitForFinished();
    }
    return xclip.readAllStandardOutput();
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const std::string text = "TimeT\tDate time\n1000000020\t2001/09/08 17:47:00\n中文_x\n";
    if (!SetClipboardText(text)) {
        std::fputs("the clipboard took no text\n", stderr);
        return 1;
    }
    int nFaults = 0;
    const QByteArray targets = Xclip({"-t", "TARGETS"});
    for (const char* target : {"UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8"}) {
        if (!targets.split('\n').contains(QByteArray(target))) {
            std::fprintf(stderr, "the clipboard does not offer %s; it offers:\n%s\n", target,
                         targets.constData());
            ++nFaults;
        }
    }
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8"}) {
        const QByteArray bytes = Xclip({"-t", target});
        if (bytes.toStdString() != text) {
            std::fprintf(stderr, "as %s the clipboard gives:\n%s\n", target, bytes.constData());
            ++nFaults;
        }
    }
    if (nFaults == 0) {
        std::puts("the clipboard offers the text targets, with the copied bytes");
    }
    return nFaults == 0 ? 0 : 1;
}
