// A memory control group of a test's own, with a cap, for running a process under a memory
// limit as a container or a service runs it. Linux only.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

// Made under the test process's own group, in whichever hierarchy holds the memory
// controller (the first one's, or the unified one), so that what holds the test holds the
// group too; removed when it goes, after the processes in it have ended.
class MemoryGroup {
public:
    explicit MemoryGroup(uint64_t nCap) {
        std::string strParent;
        bool bUnified = false;
        if (!FindOwnGroup(strParent, bUnified)) {
            return;
        }
        m_strDir = strParent + "/quarnel-test-" + std::to_string(getpid());
        if (mkdir(m_strDir.c_str(), 0755) != 0 && errno != EEXIST) {
            m_strWhy = "cannot make a control group in " + strParent + ": " + std::strerror(errno) +
                       " (needs root, or a group delegated to the user)";
            m_strDir.clear();
            return;
        }
        const std::string strCap = std::to_string(nCap);
        const bool bCapped = bUnified ? Write(m_strDir + "/memory.max", strCap)
                                      : Write(m_strDir + "/memory.limit_in_bytes", strCap);
        if (!bCapped) {
            m_strWhy = "cannot cap the memory of " + m_strDir + ": " + std::strerror(errno);
            return;
        }
        // Without swap a program over the cap is killed, as where the trouble was seen;
        // with it, it would only slow down.
        if (bUnified) {
            Write(m_strDir + "/memory.swap.max", "0");
        } else {
            Write(m_strDir + "/memory.memsw.limit_in_bytes", strCap);
        }
        m_strProcs = m_strDir + "/cgroup.procs";
    }
    ~MemoryGroup() {
        if (!m_strDir.empty()) {
            rmdir(m_strDir.c_str());
        }
    }
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    bool Made() const { return !m_strProcs.empty(); }
    // Why the group could not be made, for the skip.
    const std::string& Why() const { return m_strWhy; }
    // The file a process writes its id into to join the group.
    const std::string& ProcsPath() const { return m_strProcs; }
    // Moves process pid into the group; plain system calls only, for a child before exec.
    bool Join(pid_t pid) const {
        char szPid[24];
        const int nLength = std::snprintf(szPid, sizeof szPid, "%d", static_cast<int>(pid));
        const int fd = open(m_strProcs.c_str(), O_WRONLY | O_CLOEXEC);
        const bool bJoined = fd >= 0 && write(fd, szPid, static_cast<size_t>(nLength)) == nLength;
        if (fd >= 0) {
            close(fd);
        }
        return bJoined;
    }

private:
    static bool Write(const std::string& strPath, const std::string& strText) {
        const int fd = open(strPath.c_str(), O_WRONLY | O_CLOEXEC);
        const bool bWritten = fd >= 0 && write(fd, strText.data(), strText.size()) ==
                                             static_cast<ssize_t>(strText.size());
        const int nError = errno;
        if (fd >= 0) {
            close(fd);
        }
        errno = nError;
        return bWritten;
    }

    // The directory of the test process's own group in the hierarchy that has the memory
    // controller, where systemd and container runtimes mount it.
    bool FindOwnGroup(std::string& strDir, bool& bUnified) {
        std::ifstream in("/proc/self/cgroup");
        std::string strV1;
        std::string strV2;
        bool bV1 = false;
        bool bV2 = false;
        for (std::string line; std::getline(in, line);) {
            const size_t nFirst = line.find(':');
            const size_t nSecond = line.find(':', nFirst + 1);
            if (nFirst == std::string::npos || nSecond == std::string::npos) {
                continue;
            }
            const std::string controllers =
                "," + line.substr(nFirst + 1, nSecond - nFirst - 1) + ",";
            if (controllers.find(",memory,") != std::string::npos) {
                strV1 = line.substr(nSecond + 1);
                bV1 = true;
            } else if (line.compare(0, 3, "0::") == 0) {
                strV2 = line.substr(nSecond + 1);
                bV2 = true;
            }
        }
        struct stat st {};
        if (bV1 && stat("/sys/fs/cgroup/memory/memory.limit_in_bytes", &st) == 0) {
            strDir = "/sys/fs/cgroup/memory" + (strV1 == "/" ? std::string() : strV1);
            bUnified = false;
        } else if (bV2 && Controllers("/sys/fs/cgroup/cgroup.controllers").find(" memory ") !=
                              std::string::npos) {
            strDir = "/sys/fs/cgroup" + (strV2 == "/" ? std::string() : strV2);
            bUnified = true;
            // A child gets the controller only from a parent that hands it down, and the
            // unified hierarchy lets no group with processes of its own do that.
            if (Controllers(strDir + "/cgroup.subtree_control").find(" memory ") ==
                    std::string::npos &&
                !Write(strDir + "/cgroup.subtree_control", "+memory")) {
                m_strWhy = "the memory controller is not handed down to children of " + strDir +
                           ": " + std::strerror(errno);
                return false;
            }
        } else {
            m_strWhy = "no memory control group hierarchy at /sys/fs/cgroup";
            return false;
        }
        if (stat(strDir.c_str(), &st) != 0) {
            m_strWhy = "the test's own control group " + strDir + " is not to be seen";
            return false;
        }
        return true;
    }

    static std::string Controllers(const std::string& strPath) {
        std::ifstream in(strPath);
        std::ostringstream text;
        text << in.rdbuf();
        std::string strList = " " + text.str();
        for (char& c : strList) {
            c = c == '\n' ? ' ' : c;
        }
        return strList + " ";
    }

    std::string m_strDir;
    std::string m_strProcs;
    std::string m_strWhy;
};
