// A program beside a repair, for the repair's Windows tests: it holds a log open as other
// programs do, or repairs it, on command, one command a line on standard input, each
// answered with one line on standard output:
//
//   write PATH   opens for writing as the C runtime does, letting others read and write:
//                how loggers hold their logs ("held" or "refused")
//   create PATH  the same, making the file when there is none (OPEN_ALWAYS), as loggers
//                that start a log anew do
//   view PATH    opens for reading as the C runtime does, letting others read only
//   read PATH    opens for reading as the listing does, letting others read and delete
//   lock PATH    opens for reading letting nobody else in
//   append TIME  appends a sample record of that time to the file last opened for writing
//                ("appended" or "failed")
//   repair PATH  repairs the log ("status N", N the RepairStatus)
//   rename FROM|TO  renames a file or folder ("renamed" or "refused")
//   close        closes every file held ("closed")
//   logger MODE N FIRST PATH
//                starts logging beside the commands: N sample records, of the times FIRST,
//                FIRST - 1, ..., each appended by its own open, write and close a few
//                milliseconds apart, an open that is refused tried again a moment later;
//                MODE "existing" opens the log only where it is, "always" makes it anew
//                when there is none ("started")
//   logged       waits for the logging to end ("logged W failed F": W records written
//                whole, F writes that failed after the open)
//
// The end of its input ends it.
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "datalog/LogRepair.h"
#include "platform/os/Files.h"
#include "tests/datalog/LogFixture.h"

namespace {

struct Held {
    int fd = -1;
    HANDLE h = INVALID_HANDLE_VALUE;
};

int OpenCrt(const std::string& path, int nFlags, int nShare) {
    return _wsopen(PathOfUtf8(path).c_str(), nFlags | _O_BINARY | _O_NOINHERIT, nShare,
                   _S_IREAD | _S_IWRITE);
}

std::string OpenCrt(std::vector<Held>& held, const std::string& path, int nFlags, int nShare) {
    const int fd = OpenCrt(path, nFlags, nShare);
    if (fd < 0) {
        return "refused";
    }
    held.push_back({fd, INVALID_HANDLE_VALUE});
    return "held";
}

// A logger that opens its log for each record, as many do between two samples.
class Logger {
public:
    ~Logger() { Wait(); }

    void Start(bool bCreate, int nRecords, int32_t firstTime, const std::string& path) {
        Wait();
        m_nWritten = 0;
        m_nFailed = 0;
        m_thread = std::thread([=, this] {
            const int nFlags = _O_WRONLY | _O_APPEND | (bCreate ? _O_CREAT : 0);
            for (int i = 0; i < nRecords; ++i) {
                Bytes record;
                AppendSample(record, firstTime - i, 0, 1.0f);
                int fd = -1;
                while ((fd = OpenCrt(path, nFlags, _SH_DENYNO)) < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                const int n = _write(fd, record.data(), static_cast<unsigned>(record.size()));
                _close(fd);
                ++(n == static_cast<int>(record.size()) ? m_nWritten : m_nFailed);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }

    std::string Wait() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
        return "logged " + std::to_string(m_nWritten) + " failed " + std::to_string(m_nFailed);
    }

private:
    std::thread m_thread;
    std::atomic<int> m_nWritten = 0;
    std::atomic<int> m_nFailed = 0;
};

Logger g_logger;

std::string Answer(std::vector<Held>& held, const std::string& command, const std::string& arg) {
    if (command == "write") {
        return OpenCrt(held, arg, _O_WRONLY | _O_APPEND, _SH_DENYNO);
    }
    if (command == "create") {
        return OpenCrt(held, arg, _O_WRONLY | _O_APPEND | _O_CREAT, _SH_DENYNO);
    }
    if (command == "view") {
        return OpenCrt(held, arg, _O_RDONLY, _SH_DENYWR);
    }
    if (command == "lock") {
        return OpenCrt(held, arg, _O_RDONLY, _SH_DENYRW);
    }
    if (command == "rename") {
        const size_t bar = arg.find('|');
        std::error_code error;
        std::filesystem::rename(PathOfUtf8(arg.substr(0, bar)), PathOfUtf8(arg.substr(bar + 1)),
                                error);
        return error ? "refused" : "renamed";
    }
    if (command == "logger") {
        std::istringstream words(arg);
        std::string mode;
        int nRecords = 0;
        int32_t firstTime = 0;
        words >> mode >> nRecords >> firstTime;
        std::string path;
        std::getline(words >> std::ws, path);
        g_logger.Start(mode == "always", nRecords, firstTime, path);
        return "started";
    }
    if (command == "logged") {
        return g_logger.Wait();
    }
    if (command == "read") {
        const HANDLE h = CreateFileA(arg.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            return "refused";
        }
        held.push_back({-1, h});
        return "held";
    }
    if (command == "append") {
        Bytes record;
        AppendSample(record, std::stoi(arg), 0, 1.0f);
        for (auto it = held.rbegin(); it != held.rend(); ++it) {
            if (it->fd >= 0) {
                const int n = _write(it->fd, record.data(), static_cast<unsigned>(record.size()));
                return n == static_cast<int>(record.size()) ? "appended" : "failed";
            }
        }
        return "failed";
    }
    if (command == "repair") {
        return "status " + std::to_string(static_cast<int>(RepairLogFile(arg.c_str()).status));
    }
    if (command == "close") {
        for (const Held& h : held) {
            if (h.fd >= 0) {
                _close(h.fd);
            } else {
                CloseHandle(h.h);
            }
        }
        held.clear();
        return "closed";
    }
    return "unknown command " + command;
}

}  // namespace

int main() {
    std::vector<Held> held;
    for (std::string line; std::getline(std::cin, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t space = line.find(' ');
        const std::string command = line.substr(0, space);
        const std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
        std::cout << Answer(held, command, arg) << std::endl;
    }
    Answer(held, "close", "");
    return 0;
}
