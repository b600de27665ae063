// How many files the companion works on at once by default: the processors the process may
// use, not the machine's.
#include "platform/os/System.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/common/TempFiles.h"

namespace {

// The quotas of the process's group and of every group above it hold; "max" is none.
TEST(UsableProcessorsTest, TheTightestQuotaOnTheWayUpHolds) {
    // Each file is an absolute path as the system names it with the text it holds; nAffinity is
    // the processor count handed in as the affinity's answer.
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;
        int nAffinity;
        int nExpected;
    };
    const std::string cgroup = "/proc/self/cgroup";
    // Quota over period gives the processors: 150000/100000 is 1.5 and counts as 2, 10000/100000
    // is 0.1 and still counts as 1. In the v1 case the cpu.max present would give 1, so the
    // expected 4 shows it is left unread.
    const Case cases[] = {
        {"no quota anywhere",
         {{cgroup, "0::/a/b\n"}, {"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"}},
         8,
         8},
        {"the own group's quota, rounded up",
         {{cgroup, "0::/a/b\n"}, {"/sys/fs/cgroup/a/b/cpu.max", "150000 100000\n"}},
         8,
         2},
        {"a quota further up",
         {{cgroup, "0::/a/b\n"},
          {"/sys/fs/cgroup/a/b/cpu.max", "max 100000\n"},
          {"/sys/fs/cgroup/a/cpu.max", "300000 100000\n"}},
         8,
         3},
        {"the affinity below the quota",
         {{cgroup, "0::/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "400000 100000\n"}},
         2,
         2},
        {"a quota below one processor still gives one",
         {{cgroup, "0::/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "10000 100000\n"}},
         4,
         1},
        {"only the first hierarchy (v1): no cpu.max to read",
         {{cgroup, "4:cpu,cpuacct:/a\n"}, {"/sys/fs/cgroup/a/cpu.max", "100000 100000\n"}},
         4,
         4},
        {"nothing readable", {}, 6, 6},
    };
    for (const Case& c : cases) {
        // A fresh root for each case, so no cpu.max of an earlier case is found by a later one.
        TempDir root;
        for (const auto& [path, text] : c.files) {
            // Joined as strings because the paths start with a slash: the path operator / would
            // drop the root and name the real system file.
            const std::filesystem::path file = root.Root().string() + path;
            std::filesystem::create_directories(file.parent_path());
            // The temporary stream closes at the end of the statement, so the text is on disk
            // before it is read.
            std::ofstream(file) << text;
        }
        EXPECT_EQ(os::UsableProcessorsUnder(root.Root().c_str(), c.nAffinity), c.nExpected)
            << c.name;
    }
}

// A process confined to one processor (taskset) counts one, whatever the machine has.
TEST(UsableProcessorsTest, TheAffinityCounts) {
    // The affinity is narrowed in a child, so the test process keeps its own processors for the
    // tests after this one.
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) != 0) {
            // _exit leaves without running the exit handlers and stream buffers copied from the
            // parent; 100 and 101 tell which call failed.
            _exit(100);
        }
        int nFirst = 0;
        // Processor 0 may not be among the allowed ones: with 2 and 3 allowed this stops at 2.
        while (!CPU_ISSET(nFirst, &set)) {
            ++nFirst;
        }
        CPU_ZERO(&set);
        CPU_SET(nFirst, &set);
        if (sched_setaffinity(0, sizeof set, &set) != 0) {
            _exit(101);
        }
        _exit(os::UsableProcessors());
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The exit status means something only if the child ended by exiting, not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace

#endif
