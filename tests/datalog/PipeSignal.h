// What the repair's tests against what runs beside it share: a one-byte signal between
// processes, and whether a folder's file system grants leases.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "LogFixture.h"

// Whether the file system of folder grants read leases to this process at all.
inline bool LeasesWork(const std::string& folder) {
    const std::string probe = folder + "/lease-probe";
    WriteBytes(probe, {});
    const int fd = open(probe.c_str(), O_RDONLY);
    const bool ok = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0) {
        close(fd);
    }
    std::filesystem::remove(probe);
    return ok;
}

class Signal {
public:
    Signal() {
        if (pipe(m_fds) != 0) {
            m_fds[0] = m_fds[1] = -1;
        }
    }
    ~Signal() {
        close(m_fds[0]);
        close(m_fds[1]);
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Give(int n = 1) {
        for (int i = 0; i < n; ++i) {
            while (write(m_fds[1], "x", 1) < 0 && errno == EINTR) {
            }
        }
    }
    void Wait() {
        char c;
        while (read(m_fds[0], &c, 1) < 0 && errno == EINTR) {
        }
    }
    // False when nothing came within nMilliseconds.
    bool WaitFor(int nMilliseconds) {
        pollfd pfd{m_fds[0], POLLIN, 0};
        int rc;
        while ((rc = poll(&pfd, 1, nMilliseconds)) < 0 && errno == EINTR) {
        }
        if (rc <= 0) {
            return false;
        }
        Wait();
        return true;
    }

private:
    int m_fds[2];
};
