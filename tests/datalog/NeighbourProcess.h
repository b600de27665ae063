// The log neighbour (LogNeighbour.cpp) as a child process, asked one command at a time, for
// the Windows tests that need a real program beside them holding a file.
#pragma once

#ifdef _WIN32

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <process.h>

#include <string>

#include "tests/common/WindowsSpawn.h"

class NeighbourProcess {
public:
    NeighbourProcess() {
        int toChild[2] = {-1, -1};
        int fromChild[2] = {-1, -1};
        if (_pipe(toChild, 4096, _O_BINARY | _O_NOINHERIT) != 0 ||
            _pipe(fromChild, 4096, _O_BINARY | _O_NOINHERIT) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        m_process = SpawnProgram(QUARNEL_LOG_NEIGHBOUR_PATH, {}, toChild[0], fromChild[1], -1,
                                 /*bWait=*/false);
        EXPECT_NE(m_process, -1) << "the neighbour did not start";
        _close(toChild[0]);
        _close(fromChild[1]);
        m_in = toChild[1];
        m_out = fromChild[0];
    }
    ~NeighbourProcess() {
        if (m_in >= 0) {
            _close(m_in);  // the end of its input ends it
        }
        if (m_process != -1) {
            int status = 0;
            _cwait(&status, m_process, 0);
        }
        if (m_out >= 0) {
            _close(m_out);
        }
    }
    NeighbourProcess(const NeighbourProcess&) = delete;
    NeighbourProcess& operator=(const NeighbourProcess&) = delete;

    // Its answer, or "gone" when it is not there to give one.
    std::string Ask(const std::string& command) {
        const std::string line = command + "\n";
        if (m_in < 0 || _write(m_in, line.data(), static_cast<unsigned>(line.size())) !=
                            static_cast<int>(line.size())) {
            return "gone";
        }
        std::string answer;
        char c = 0;
        int n = 0;
        while ((n = _read(m_out, &c, 1)) == 1 && c != '\n') {
            if (c != '\r') {
                answer += c;
            }
        }
        return n == 1 ? answer : "gone";
    }

private:
    int m_in = -1;
    int m_out = -1;
    intptr_t m_process = -1;
};

#endif  // _WIN32
