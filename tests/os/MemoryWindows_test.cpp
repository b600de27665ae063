// The memory a process may have inside a job object with a memory limit, as a service host or
// a sandbox runs it.
#include <windows.h>
// after <windows.h>, on which it stands
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/os/Memory.h"

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

uint64_t PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    return K32GetProcessMemoryInfo(GetCurrentProcess(),
                                   reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                                   sizeof counters)
               ? counters.PrivateUsage
               : 0;
}

// The job's limit on the process decides over the machine's free memory. The test process
// stays in the job until it ends; each test runs in a process of its own under CTest, and
// the limit leaves room for the rest of this suite.
TEST(AvailableMemoryWindowsTest, JobLimitOfTheProcess) {
    const HANDLE hJob = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(hJob, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = static_cast<SIZE_T>(PrivateBytes() + 256 * kMiB);
    if (!SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &info, sizeof info) ||
        !AssignProcessToJobObject(hJob, GetCurrentProcess())) {
        CloseHandle(hJob);
        GTEST_SKIP() << "the system does not put this process in a job with a memory limit "
                        "(error "
                     << GetLastError() << ")";
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION kept{};
    if (!QueryInformationJobObject(hJob, JobObjectExtendedLimitInformation, &kept, sizeof kept,
                                   nullptr) ||
        (kept.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_PROCESS_MEMORY) == 0) {
        CloseHandle(hJob);
        GTEST_SKIP() << "the system keeps no memory limit for a job (wine does not)";
    }
    const uint64_t nAvailable = os::AvailableMemoryBytes();
    EXPECT_LE(nAvailable, 256 * kMiB);
    EXPECT_GE(nAvailable, 200 * kMiB);
    CloseHandle(hJob);
}

}  // namespace
