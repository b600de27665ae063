#include "platform/os/System.h"
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/Errors.h"

DWORD GetVersion() {
    // 6.1: a major version of 5 or more selects the full-size records of the file dialog.
    return 0x0106;
}

namespace os {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseBinaryStandardStreams() {}

void MarkProgramRunning() {}

const char* ErrorText(int nError) {
    return std::strerror(nError);
}

std::string UserName(uint32_t nUser) {
    // The reentrant lookup, with room grown while the system asks for more: the window asks
    // from its worker thread, and a directory service's entries can be long.
    const long nSuggested = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(nSuggested > 0 ? static_cast<size_t>(nSuggested) : 1024);
    for (;;) {
        passwd entry{};
        passwd* pFound = nullptr;
        const int nError =
            getpwuid_r(static_cast<uid_t>(nUser), &entry, buffer.data(), buffer.size(), &pFound);
        if (nError == ERANGE && buffer.size() < (size_t{1} << 20)) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (nError == 0 && pFound != nullptr && pFound->pw_name != nullptr &&
            pFound->pw_name[0] != '\0') {
            return pFound->pw_name;
        }
        return std::to_string(nUser);
    }
}

namespace {

// The processors a cgroup v2 quota allows ("QUOTA PERIOD" in cpu.max, rounded up), or 0 for
// none ("max", no such file).
int QuotaProcessors(const std::string& folder) {
    std::ifstream file(folder + "/cpu.max");
    std::string quota;
    long long nPeriod = 0;
    if (!(file >> quota >> nPeriod) || quota == "max" || nPeriod <= 0) {
        return 0;
    }
    const long long nQuota = std::atoll(quota.c_str());
    if (nQuota <= 0) {
        return 0;
    }
    return static_cast<int>(std::min<long long>((nQuota + nPeriod - 1) / nPeriod, 1 << 20));
}

}  // namespace

int UsableProcessorsUnder(const char* pszRoot, int nAffinity) {
    int nProcessors = nAffinity;
    const std::string root = pszRoot;
    // A quota anywhere from the process's own group up to the root holds for it.
    std::ifstream groups(root + "/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        if (line.rfind("0::", 0) != 0) {
            continue;  // only the unified hierarchy has cpu.max
        }
        std::string group = line.substr(3);
        for (;;) {
            const int nQuota = QuotaProcessors(root + "/sys/fs/cgroup" + group);
            if (nQuota > 0) {
                nProcessors = std::min(nProcessors, nQuota);
            }
            const size_t nSlash = group.find_last_of('/');
            if (group.empty() || group == "/" || nSlash == std::string::npos) {
                break;
            }
            group.erase(nSlash == 0 ? 1 : nSlash);
        }
    }
    return std::max(nProcessors, 1);
}

int UsableProcessors() {
    int nProcessors = 0;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        nProcessors = CPU_COUNT(&set);
    }
    if (nProcessors <= 0) {
        nProcessors = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    }
    return UsableProcessorsUnder("", nProcessors);
}

void AllowManyOpenFiles() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);  // a refusal leaves the limit as it was
    }
}

}  // namespace os
