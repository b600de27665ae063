#include "platform/os/Memory.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "tests/common/TempFiles.h"
#ifndef _WIN32
#include "tests/common/ControlGroup.h"
#endif

namespace {

// Every byte asked for is there, on either side of the huge-page size.
TEST(MemoryTest, BlocksHoldWhatWasAsked) {
    for (const size_t nBytes :
         {size_t{0}, size_t{1}, (size_t{1} << 21) - 1, size_t{1} << 21, size_t{22000000}}) {
        for (const auto allocate : {os::AllocateBytes, os::AllocateWorkBytes}) {
            const os::Block block = allocate(nBytes);
            ASSERT_TRUE(block) << nBytes;
            std::memset(block.get(), 0xA5, nBytes);
            if (nBytes > 0) {
                EXPECT_EQ(block[0], 0xA5) << nBytes;
                EXPECT_EQ(block[nBytes - 1], 0xA5) << nBytes;
            }
        }
    }
}

// Sizes that no memory holds, whose rounding up to whole huge pages would wrap to a small
// block: null and ENOMEM, nothing thrown.
TEST(MemoryTest, ImpossibleSizesAreRefused) {
    for (const size_t nBytes : {SIZE_MAX, SIZE_MAX - (size_t{1} << 20), SIZE_MAX / 2 + 1}) {
        for (const auto allocate : {os::AllocateBytes, os::AllocateWorkBytes}) {
            errno = 0;
            EXPECT_FALSE(allocate(nBytes)) << nBytes;
            EXPECT_EQ(errno, ENOMEM) << nBytes;
        }
    }
}

// Only the block for a whole log is a file operation: the fault tests that fail it must not
// fail the repair's work space as well.
TEST(MemoryTest, OnlyLogBlocksPassTheFaultPoint) {
    os::SetFileFaultHook(
        [](os::FileOp op, LPCSTR) { return op == os::FileOp::Allocate ? ENOMEM : 0; });
    const os::Block logBlock = os::AllocateBytes(100);
    const int nError = errno;
    const os::Block workBlock = os::AllocateWorkBytes(100);
    os::SetFileFaultHook(nullptr);
    EXPECT_FALSE(logBlock);
    EXPECT_EQ(nError, ENOMEM);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ENOMEM));
    EXPECT_TRUE(workBlock);
}

#ifndef _WIN32
// The system's files as a process sees them on a machine, in a container or in a service
// with a memory cap, and what AvailableMemoryBytes makes of them.

constexpr uint64_t kKiB = 1024;
constexpr uint64_t kMiB = 1024 * kKiB;
constexpr uint64_t kGiB = 1024 * kMiB;
constexpr uint64_t kMachine = 8'000'000 * kKiB;  // MemAvailable of every case that has one

// The first hierarchy's memory controller and the unified hierarchy, as systemd mounts them.
constexpr const char* kMountV1 =
    "35 31 0:32 / /sys/fs/cgroup/memory rw,nosuid,relatime shared:15 - cgroup cgroup "
    "rw,memory\n";
constexpr const char* kMountV2 =
    "29 23 0:26 / /sys/fs/cgroup rw,nosuid,nodev shared:4 - cgroup2 cgroup2 rw,nsdelegate\n";

struct FakeFile {
    std::string path;  // under the fake root
    std::string text;
};

std::string Number(uint64_t n) {
    return std::to_string(n) + "\n";
}

// A group of the unified hierarchy: its limits ("max" for none), use and page cache.
std::vector<FakeFile> GroupV2(const std::string& dir, const std::string& max, uint64_t nCurrent,
                              const std::string& stat = "anon 1000\ninactive_file 0\n",
                              const std::string& high = "max") {
    return {{dir + "/memory.max", max + "\n"},
            {dir + "/memory.high", high + "\n"},
            {dir + "/memory.current", Number(nCurrent)},
            {dir + "/memory.stat", stat}};
}

// A group of the first hierarchy's memory controller; no limit is this huge number there.
constexpr uint64_t kNoLimitV1 = 9223372036854771712u;
std::vector<FakeFile> GroupV1(const std::string& dir, uint64_t nLimit, uint64_t nUsage,
                              const std::string& stat = "cache 0\ntotal_inactive_file 0\n",
                              const char* useHierarchy = "1") {
    return {{dir + "/memory.limit_in_bytes", Number(nLimit)},
            {dir + "/memory.usage_in_bytes", Number(nUsage)},
            {dir + "/memory.stat", stat},
            {dir + "/memory.use_hierarchy", std::string(useHierarchy) + "\n"}};
}

std::vector<FakeFile> operator+(std::vector<FakeFile> a, const std::vector<FakeFile>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<FakeFile> Proc(const std::string& cgroup, const std::string& mountinfo,
                           const std::string& meminfo =
                               "MemTotal:       16000000 kB\n"
                               "MemFree:         1000000 kB\n"
                               "MemAvailable:    8000000 kB\n") {
    std::vector<FakeFile> files = {{"/proc/self/cgroup", cgroup},
                                   {"/proc/self/mountinfo", mountinfo},
                                   {"/proc/self/status",
                                    "Name:\tquarnel-cli\n"
                                    "VmPeak:\t  400000 kB\n"
                                    "VmSize:\t  300000 kB\n"
                                    "VmData:\t  100000 kB\n"}};
    if (!meminfo.empty()) {
        files.push_back({"/proc/meminfo", meminfo});
    }
    return files;
}

TEST(AvailableMemoryTest, TightestOfMachineGroupsAndLimits) {
    const std::string v2Service = "/sys/fs/cgroup/system.slice/quarnel.service";
    const std::string v2Slice = "/sys/fs/cgroup/system.slice";
    const std::string v1Group = "/sys/fs/cgroup/memory/process_api/61ab";
    const std::string v1Parent = "/sys/fs/cgroup/memory/process_api";
    const struct {
        const char* name;
        std::vector<FakeFile> files;
        os::ProcessMemoryLimits limits;
        uint64_t nExpected;
    } cases[] = {
        {"no groups: the machine decides", Proc("0::/\n", kMountV2), {}, kMachine},
        {"nothing says", {}, {}, UINT64_MAX},
        {"no MemAvailable line", Proc("", "", "MemTotal: 16000000 kB\n"), {}, UINT64_MAX},
        {"service capped (unified)",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "1610612736", 100 * kMiB) + GroupV2(v2Slice, "max", 3 * kGiB),
         {},
         1536 * kMiB - 100 * kMiB},
        {"the slice's cap decides over the service's none",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "max", 100 * kMiB) + GroupV2(v2Slice, "1073741824", 900 * kMiB),
         {},
         124 * kMiB},
        {"no cap anywhere (unified)",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "max", 100 * kMiB) + GroupV2(v2Slice, "max", 900 * kMiB),
         {},
         kMachine},
        {"a cap above the machine's memory",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "68719476736", 100 * kMiB),
         {},
         kMachine},
        {"page cache is given back, mapped files are not",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "1073741824", kGiB,
                     "anon 524288000\nfile 471859200\nfile_mapped 52428800\nactive_anon 0\n"
                     "inactive_file 314572800\nactive_file 209715200\nunevictable 0\n"),
         {},
         450 * kMiB},
        {"memory.high holds back below memory.max",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "1073741824", 100 * kMiB, "anon 1\n", "536870912"),
         {},
         412 * kMiB},
        {"use over the cap leaves nothing",
         Proc("0::/system.slice/quarnel.service\n", kMountV2) +
             GroupV2(v2Service, "104857600", 110 * kMiB),
         {},
         0},
        {"first hierarchy: the child group's cap",
         Proc("9:name=systemd:/\n4:memory:/process_api/61ab\n0::/\n", kMountV1) +
             GroupV1(v1Group, 150 * kMiB, 20 * kMiB,
                     "cache 0\ninactive_file 1\ntotal_cache 8388608\n"
                     "total_inactive_file 5242880\ntotal_active_file 2097152\n"
                     "total_mapped_file 1048576\n") +
             GroupV1(v1Parent, kNoLimitV1, 400 * kMiB) +
             GroupV1("/sys/fs/cgroup/memory", kNoLimitV1, 2 * kGiB),
         {},
         150 * kMiB - 14 * kMiB},
        {"first hierarchy: a parent's cap holds its children",
         Proc("4:memory:/process_api/61ab\n", kMountV1) + GroupV1(v1Group, kNoLimitV1, 20 * kMiB) +
             GroupV1(v1Parent, 500 * kMiB, 400 * kMiB),
         {},
         100 * kMiB},
        {"first hierarchy: a parent that does not count its children",
         Proc("4:memory:/process_api/61ab\n", kMountV1) + GroupV1(v1Group, kNoLimitV1, 20 * kMiB) +
             GroupV1(v1Parent, 500 * kMiB, 400 * kMiB, "total_inactive_file 0\n", "0"),
         {},
         kMachine},
        {"container: its group mounted as the top",
         Proc("12:cpu,cpuacct:/docker/ab\n4:memory:/docker/ab\n",
              "40 31 0:33 /docker/ab /sys/fs/cgroup/cpu,cpuacct ro - cgroup cgroup rw,cpu,cpuacct\n"
              "41 31 0:34 /docker/ab /sys/fs/cgroup/memory ro,nosuid - cgroup cgroup rw,memory\n") +
             GroupV1("/sys/fs/cgroup/memory", 256 * kMiB, 56 * kMiB),
         {},
         200 * kMiB},
        {"container with its own group namespace (unified)",
         Proc("0::/\n", kMountV2) + GroupV2("/sys/fs/cgroup", "268435456", 56 * kMiB),
         {},
         200 * kMiB},
        {"a mount that does not show the group is not read",
         Proc("4:memory:/elsewhere/ab\n",
              "41 31 0:34 /docker/ab /sys/fs/cgroup/memory ro - cgroup cgroup rw,memory\n") +
             GroupV1("/sys/fs/cgroup/memory", 256 * kMiB, 56 * kMiB),
         {},
         kMachine},
        {"a group outside the process's view is not read",
         Proc("0::/../../user.slice\n", kMountV2) + GroupV2("/user.slice", "1048576", 0),
         {},
         kMachine},
        {"escaped spaces in the mount point",
         Proc("4:memory:/a b\n",
              "41 31 0:34 / /srv/cg\\040mem rw - cgroup cgroup rw,memory,nosuid\n") +
             GroupV1("/srv/cg mem/a b", 64 * kMiB, 0),
         {},
         64 * kMiB},
        {"the memory controller beside others in one hierarchy",
         Proc("4:cpu,memory:/g\n",
              "41 31 0:34 / /sys/fs/cgroup/cpu,memory rw - cgroup cgroup rw,cpu,memory\n") +
             GroupV1("/sys/fs/cgroup/cpu,memory/g", 64 * kMiB, 0),
         {},
         64 * kMiB},
        {"a hierarchy without the memory controller is not read",
         Proc("4:memoryless:/g\n",
              "41 31 0:34 / /sys/fs/cgroup/x rw - cgroup cgroup rw,memoryless\n") +
             GroupV1("/sys/fs/cgroup/x/g", 64 * kMiB, 0),
         {},
         kMachine},
        {"both hierarchies: the tighter decides",
         Proc("4:memory:/a\n0::/b\n", std::string(kMountV1) +
                                          "41 31 0:38 / /sys/fs/cgroup/unified rw - cgroup2 "
                                          "cgroup2 rw\n") +
             GroupV1("/sys/fs/cgroup/memory/a", 300 * kMiB, 0) +
             GroupV2("/sys/fs/cgroup/unified/b", "209715200", 0),
         {},
         200 * kMiB},
        {"address space limit, less what the process maps",
         Proc("0::/\n", kMountV2),
         {kGiB, UINT64_MAX},
         kGiB - 300000 * kKiB},
        {"data limit, less the process's data",
         Proc("0::/\n", kMountV2),
         {kGiB, 500 * kMiB},
         500 * kMiB - 100000 * kKiB},
        {"a limit the process is past already",
         Proc("0::/\n", kMountV2),
         {200 * kMiB, UINT64_MAX},
         0},
        {"a limit alone when the process's figures are missing",
         {{"/proc/meminfo", "MemAvailable: 8000000 kB\n"}},
         {64 * kMiB, UINT64_MAX},
         64 * kMiB},
    };
    for (const auto& c : cases) {
        TempDir root;
        for (const FakeFile& file : c.files) {
            const std::filesystem::path path = root.Root().string() + file.path;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path) << file.text;
        }
        EXPECT_EQ(os::AvailableMemoryBytesUnder(root.Root().c_str(), c.limits), c.nExpected)
            << c.name;
    }
}

// The figures of the process's own status: what it maps and what is its data.
uint64_t StatusBytes(const char* pszKey) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(pszKey, 0) == 0) {
            return std::stoull(line.substr(std::strlen(pszKey))) * kKiB;
        }
    }
    return 0;
}

// What a child process reports of AvailableMemoryBytes, in MiB, through its exit status
// (255: more than 254 MiB); -1 when it did not exit.
template <typename Setup>
int AvailableMiBInChild(Setup setup) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (!setup()) {
            _exit(254);
        }
        _exit(static_cast<int>(std::min<uint64_t>(os::AvailableMemoryBytes() / kMiB, 255)));
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                           : -1;
}

// The process's own address space limit counts, less what it maps already.
TEST(AvailableMemoryTest, AddressSpaceLimitOfTheProcess) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUARNEL_SANITIZE)
    GTEST_SKIP() << "the sanitizers' runtime maps far more address space than any limit allows";
#endif
    const int nMiB = AvailableMiBInChild([] {
        const rlim_t nLimit = StatusBytes("VmSize:") + 100 * kMiB;
        const rlimit limit{nLimit, nLimit};
        return setrlimit(RLIMIT_AS, &limit) == 0;
    });
    EXPECT_GE(nMiB, 90);
    EXPECT_LE(nMiB, 100);
}

// A block touched whole holds no more than BlockBytes says, on huge pages or small: the
// repair's memory need is made of it, and a need that falls short lets a capped process be
// killed instead of refused.
TEST(MemoryTest, TouchedBlocksHoldWhatBlockBytesSays) {
#if defined(__SANITIZE_ADDRESS__) || defined(QUARNEL_SANITIZE)
    GTEST_SKIP() << "the sanitizers' allocator and shadow memory add to what a block holds";
#endif
    for (const size_t nBytes : {size_t{22'000'000}, size_t{8'000'000}, size_t{4194296}}) {
        const uint64_t nBefore = StatusBytes("VmRSS:");
        const os::Block block = os::AllocateWorkBytes(nBytes);
        ASSERT_TRUE(block);
        std::memset(block.get(), 1, nBytes);
        const uint64_t nGrowth = StatusBytes("VmRSS:") - nBefore;
        EXPECT_GE(os::BlockBytes(nBytes), nBytes);
        // Beside the block: the allocator's header page and what reading the figures takes.
        EXPECT_LE(nGrowth, os::BlockBytes(nBytes) + 256 * kKiB) << nBytes;
    }
}

// A process in a memory control group with a cap sees the cap, not the machine's memory.
TEST(AvailableMemoryTest, ControlGroupOfTheProcess) {
    constexpr uint64_t kCap = 150 * kMiB;
    MemoryGroup group(kCap);
    if (!group.Made()) {
        GTEST_SKIP() << group.Why();
    }
    const int nMiB = AvailableMiBInChild([&] { return group.Join(getpid()); });
    EXPECT_LE(nMiB, 150);
    EXPECT_GE(nMiB, 100);  // the child's own pages are charged to the group too
}
#endif

}  // namespace
