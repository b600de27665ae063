// A program beside a repair, for the repair's Windows tests: it holds a log open as other
// programs do, or repairs it, on command, one command a line on standard input, each
// answered with one line on standard output:
//
//   write PATH   opens for writing as the C runtime does, letting others read and write:
//                how loggers hold their logs ("held" or "refused")
//   view PATH    opens for reading as the C runtime does, letting others read only
//   read PATH    opens for reading as the listing does, letting others read and delete
//   append TIME  appends a sample record of that time to the file last opened for writing
//                ("appended" or "failed")
//   repair PATH  repairs the log ("status N", N the RepairStatus)
//   close        closes every file held ("closed")
//
// The end of its input ends it.
#include <fcntl.h>
#include <io.h>
#include <share.h>

#include <iostream>
#include <string>
#include <vector>

#include "datalog/LogRepair.h"
#include "platform/os/Files.h"
#include "tests/datalog/LogFixture.h"

namespace {

struct Held {
    int fd = -1;
    HANDLE h = INVALID_HANDLE_VALUE;
};

std::string OpenCrt(std::vector<Held>& held, const std::string& path, int nFlags, int nShare) {
    const int fd = _wsopen(PathOfUtf8(path).c_str(), nFlags | _O_BINARY | _O_NOINHERIT, nShare);
    if (fd < 0) {
        return "refused";
    }
    held.push_back({fd, INVALID_HANDLE_VALUE});
    return "held";
}

std::string Answer(std::vector<Held>& held, const std::string& command, const std::string& arg) {
    if (command == "write") {
        return OpenCrt(held, arg, _O_WRONLY | _O_APPEND, _SH_DENYNO);
    }
    if (command == "view") {
        return OpenCrt(held, arg, _O_RDONLY, _SH_DENYWR);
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
