#include "platform/os/Memory.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace os {

namespace {

constexpr size_t kHugePage = size_t{1} << 21;

// A size that a file of the system's does not give, and a limit that is not set.
constexpr uint64_t kUnknown = UINT64_MAX;

// The system's small files are read whole; none is near this long, so a file that is has
// nothing to tell.
constexpr size_t kMaxSystemFile = size_t{4} << 20;

bool ReadSystemFile(const std::string& strPath, std::string& strText) {
    strText.clear();
    const int fd = open(strPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[4096];
    ssize_t nRead = 0;
    while (strText.size() < kMaxSystemFile &&
           ((nRead = read(fd, buffer, sizeof buffer)) > 0 || (nRead < 0 && errno == EINTR))) {
        if (nRead > 0) {
            strText.append(buffer, static_cast<size_t>(nRead));
        }
    }
    close(fd);
    return nRead == 0;
}

// Calls onLine with each line of text, without its line end.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine onLine) {
    while (!text.empty()) {
        const size_t nEnd = std::min(text.find('\n'), text.size());
        onLine(text.substr(0, nEnd));
        text.remove_prefix(std::min(nEnd + 1, text.size()));
    }
}

// The leading decimal number of text, spaces before it skipped; kUnknown when there is none.
uint64_t NumberOf(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    uint64_t nValue = 0;
    const auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), nValue);
    return ec == std::errc() && pEnd != text.data() ? nValue : kUnknown;
}

// The number after key on the line that starts with it ("MemAvailable:", "VmSize:",
// "inactive_file"), times nUnit; kUnknown when no line has it.
uint64_t ValueOfKey(std::string_view text, std::string_view key, uint64_t nUnit) {
    uint64_t nValue = kUnknown;
    ForEachLine(text, [&](std::string_view line) {
        if (nValue == kUnknown && line.size() > key.size() && line.substr(0, key.size()) == key &&
            (line[key.size()] == ' ' || line[key.size()] == '\t')) {
            const uint64_t nNumber = NumberOf(line.substr(key.size()));
            nValue = nNumber == kUnknown || nNumber > kUnknown / nUnit ? kUnknown : nNumber * nUnit;
        }
    });
    return nValue;
}

// What is left under nLimit when nUsed is in use, of which nReclaimable can be given back;
// kUnknown when there is no limit. A use that is not known counts as none.
uint64_t RoomUnder(uint64_t nLimit, uint64_t nUsed, uint64_t nReclaimable) {
    if (nLimit == kUnknown) {
        return kUnknown;
    }
    if (nUsed == kUnknown) {
        return nLimit;
    }
    const uint64_t nHeld = nUsed - std::min(nUsed, nReclaimable);
    return nLimit > nHeld ? nLimit - nHeld : 0;
}

// A control group's limit file: a number of bytes, or "max" for none (kUnknown).
uint64_t ReadLimitFile(const std::string& strPath) {
    std::string strText;
    return ReadSystemFile(strPath, strText) ? NumberOf(strText) : kUnknown;
}

// The page cache charged to a control group that its limit would take back before it
// killed a program: inactive and active file pages alike (reclaim deactivates what is not
// touched again, as for the machine's own estimate), except those mapped into programs,
// which are touched again and stay. Dirty pages are written back first, and count.
uint64_t ReclaimableOf(const std::string& strStat, const char* pszPrefix, const char* pszMapped) {
    const auto ValueOf = [&](const std::string& key) {
        const uint64_t nValue = ValueOfKey(strStat, key, 1);
        return nValue == kUnknown ? 0 : nValue;
    };
    const std::string prefix = pszPrefix;
    const uint64_t nFile = ValueOf(prefix + "inactive_file") + ValueOf(prefix + "active_file");
    const uint64_t nMapped = ValueOf(pszMapped);
    return nFile - std::min(nFile, nMapped);
}

// The room under one control group's own limits (memory.max and memory.high of the unified
// hierarchy, memory.limit_in_bytes of the first one's memory controller; the latter's
// "no limit" is a huge number, which never decides). Past memory.high the kernel holds a
// program back at every step, which for a repair is as good as never finishing.
uint64_t RoomInControlGroup(const std::string& strDir, bool bUnified) {
    std::string strStat;
    ReadSystemFile(strDir + "/memory.stat", strStat);
    if (bUnified) {
        const uint64_t nLimit =
            std::min(ReadLimitFile(strDir + "/memory.max"), ReadLimitFile(strDir + "/memory.high"));
        return RoomUnder(nLimit, ReadLimitFile(strDir + "/memory.current"),
                         ReclaimableOf(strStat, "", "file_mapped"));
    }
    // The first hierarchy's counts for a group include its children's under the "total_"
    // names, as its usage does.
    return RoomUnder(ReadLimitFile(strDir + "/memory.limit_in_bytes"),
                     ReadLimitFile(strDir + "/memory.usage_in_bytes"),
                     ReclaimableOf(strStat, "total_", "total_mapped_file"));
}

// mountinfo writes a space, a tab, a line end and a backslash in a path as \ooo.
std::string UnescapeMountPath(std::string_view text) {
    std::string strPath;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
            text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7') {
            strPath += static_cast<char>((text[i + 1] - '0') * 64 + (text[i + 2] - '0') * 8 +
                                         (text[i + 3] - '0'));
            i += 3;
        } else {
            strPath += text[i];
        }
    }
    return strPath;
}

std::vector<std::string_view> Split(std::string_view text, char cSeparator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const size_t nAt = text.find(cSeparator);
        parts.push_back(text.substr(0, nAt));
        if (nAt == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(nAt + 1);
    }
}

// Whether item is one of the list's parts between cSeparator.
bool HasItem(std::string_view list, std::string_view item, char cSeparator = ',') {
    for (const std::string_view part : Split(list, cSeparator)) {
        if (part == item) {
            return true;
        }
    }
    return false;
}

// Where a control group hierarchy is mounted: the group at its top, and where it shows.
struct GroupMount {
    std::string strTop;
    std::string strMountPoint;
};

// The mount of the unified hierarchy, or of the first hierarchy with the memory controller.
bool FindGroupMount(const std::string& strMountInfo, bool bUnified, std::string_view group,
                    GroupMount& mount) {
    bool bFound = false;
    ForEachLine(strMountInfo, [&](std::string_view line) {
        // ID PARENT MAJOR:MINOR ROOT MOUNT-POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER-OPTIONS
        const std::vector<std::string_view> fields = Split(line, ' ');
        size_t nDash = 6;
        while (nDash < fields.size() && fields[nDash] != "-") {
            ++nDash;
        }
        if (bFound || nDash + 3 >= fields.size()) {
            return;
        }
        const bool bMatches =
            bUnified ? fields[nDash + 1] == "cgroup2"
                     : fields[nDash + 1] == "cgroup" && HasItem(fields[nDash + 3], "memory");
        const std::string strTop = UnescapeMountPath(fields[3]);
        // Only a mount that shows the process's group: the group lies at or under its top.
        const bool bShows =
            strTop == "/" || group == strTop ||
            (group.size() > strTop.size() && group.substr(0, strTop.size()) == strTop &&
             group[strTop.size()] == '/');
        if (bMatches && bShows) {
            mount.strTop = strTop;
            mount.strMountPoint = UnescapeMountPath(fields[4]);
            bFound = true;
        }
    });
    return bFound;
}

// The tightest room under the limits of the process's control groups and all their
// ancestors that the process can see: a group's limit covers everything under it, so a
// service's own group may have none while its slice has one.
uint64_t RoomInControlGroups(const std::string& strRoot) {
    std::string strGroups;
    std::string strMountInfo;
    if (!ReadSystemFile(strRoot + "/proc/self/cgroup", strGroups) ||
        !ReadSystemFile(strRoot + "/proc/self/mountinfo", strMountInfo)) {
        return kUnknown;
    }
    uint64_t nRoom = kUnknown;
    ForEachLine(strGroups, [&](std::string_view line) {
        // HIERARCHY-ID:CONTROLLERS:PATH; the unified hierarchy is "0::PATH".
        const size_t nFirst = line.find(':');
        const size_t nSecond =
            nFirst == std::string_view::npos ? nFirst : line.find(':', nFirst + 1);
        if (nSecond == std::string_view::npos) {
            return;
        }
        const std::string_view controllers = line.substr(nFirst + 1, nSecond - nFirst - 1);
        const std::string_view group = line.substr(nSecond + 1);
        const bool bUnified = line.substr(0, nFirst) == "0" && controllers.empty();
        GroupMount mount;
        // A group outside the process's view of the hierarchy shows as "/.." and cannot be read.
        if ((!bUnified && !HasItem(controllers, "memory")) || group.empty() || group[0] != '/' ||
            HasItem(group, "..", '/') || !FindGroupMount(strMountInfo, bUnified, group, mount)) {
            return;
        }
        std::string strBelow(mount.strTop == "/" ? group : group.substr(mount.strTop.size()));
        while (!strBelow.empty() && strBelow.back() == '/') {
            strBelow.pop_back();
        }
        std::string strTop = strRoot + mount.strMountPoint;
        while (!strTop.empty() && strTop.back() == '/') {
            strTop.pop_back();
        }
        std::string strDir = strTop + strBelow;
        for (;;) {
            nRoom = std::min(nRoom, RoomInControlGroup(strDir, bUnified));
            if (strDir.size() <= strTop.size()) {
                break;
            }
            std::string strParent = strDir.substr(0, strDir.rfind('/'));
            // In the first hierarchy a parent may leave its children's use uncounted, and
            // then its limit does not hold them.
            std::string strCovers;
            if (!bUnified && ReadSystemFile(strParent + "/memory.use_hierarchy", strCovers) &&
                NumberOf(strCovers) == 0) {
                break;
            }
            strDir = std::move(strParent);
        }
    });
    return nRoom;
}

}  // namespace

void BlockDeleter::operator()(uint8_t* p) const noexcept {
    std::free(p);
}

Block AllocateWorkBytes(size_t nBytes) {
    // No object is that large. Refused here, the rounding below cannot wrap, and a
    // sanitizer's allocator, which stops the program on such a size, is never asked.
    if (nBytes > static_cast<size_t>(PTRDIFF_MAX)) {
        errno = ENOMEM;
        return nullptr;
    }
    void* p = nullptr;
    if (nBytes < kHugePage) {
        p = std::malloc(nBytes ? nBytes : 1);
    } else {
        // Rounded up to whole huge pages, so that the last one can be huge too.
        const size_t nRounded = (nBytes + kHugePage - 1) & ~(kHugePage - 1);
        p = std::aligned_alloc(kHugePage, nRounded);
        if (p) {
            madvise(p, nRounded, MADV_HUGEPAGE);
        }
    }
    if (!p) {
        errno = ENOMEM;
    }
    return Block(static_cast<uint8_t*>(p));
}

uint64_t BlockBytes(uint64_t nBytes) {
    return nBytes < kHugePage ? nBytes : (nBytes + kHugePage - 1) & ~uint64_t{kHugePage - 1};
}

void AdviseHugePages(void* p, size_t nBytes) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + nBytes) & ~(kHugePage - 1);
    if (begin < end) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

uint64_t AvailableMemoryBytesUnder(const char* pszRoot, const ProcessMemoryLimits& limits) {
    const std::string strRoot = pszRoot;
    std::string strText;
    uint64_t nAvailable = kUnknown;
    if (ReadSystemFile(strRoot + "/proc/meminfo", strText)) {
        nAvailable = ValueOfKey(strText, "MemAvailable:", 1024);
    }
    nAvailable = std::min(nAvailable, RoomInControlGroups(strRoot));
    if (limits.nAddressSpace != kUnknown || limits.nData != kUnknown) {
        // A mapping past these limits is refused rather than killed later: here the estimate
        // spares the reading of a log that could not be worked on. Without the process's
        // figures the limits themselves bound it.
        ReadSystemFile(strRoot + "/proc/self/status", strText);
        nAvailable = std::min(
            {nAvailable, RoomUnder(limits.nAddressSpace, ValueOfKey(strText, "VmSize:", 1024), 0),
             RoomUnder(limits.nData, ValueOfKey(strText, "VmData:", 1024), 0)});
    }
    return nAvailable;
}

uint64_t AvailableMemoryBytes() {
    const auto LimitOf = [](auto resource) {
        rlimit limit{};
        return getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
                   ? static_cast<uint64_t>(limit.rlim_cur)
                   : kUnknown;
    };
    ProcessMemoryLimits limits;
    limits.nAddressSpace = LimitOf(RLIMIT_AS);
    limits.nData = LimitOf(RLIMIT_DATA);
    return AvailableMemoryBytesUnder("", limits);
}

void StartWithHugePageAllocator(char** argv) {
    // The tunable that asks for it: transparent huge pages on every block the allocator
    // maps, under the system's own "madvise" policy, which Debian has by default.
    constexpr const char kTunable[] = "glibc.malloc.hugetlb";
    const char* pszTunables = std::getenv("GLIBC_TUNABLES");
    if (argv == nullptr || argv[0] == nullptr ||
        (pszTunables != nullptr && std::strstr(pszTunables, kTunable) != nullptr)) {
        return;
    }
    std::string strTunables = pszTunables != nullptr && *pszTunables != '\0'
                                  ? std::string(pszTunables) + ":"
                                  : std::string();
    strTunables += kTunable;
    strTunables += "=1";
    if (setenv("GLIBC_TUNABLES", strTunables.c_str(), 1) != 0) {
        return;
    }
    execv("/proc/self/exe", argv);
    // Not started again: this process goes on as it is, with the setting left for children
    // to ignore or use alike.
}

void ShareOneHeap() {
    mallopt(M_ARENA_MAX, 1);
}

}  // namespace os
