#include "platform/os/Memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace os {

namespace {

constexpr size_t kHugePage = size_t{1} << 21;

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

void AdviseHugePages(void* p, size_t nBytes) {
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(p) + nBytes) & ~(kHugePage - 1);
    if (begin < end) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

uint64_t AvailableMemoryBytes() {
    std::FILE* pFile = std::fopen("/proc/meminfo", "re");
    if (pFile == nullptr) {
        return UINT64_MAX;
    }
    uint64_t nAvailable = UINT64_MAX;
    char szLine[128];
    while (std::fgets(szLine, sizeof szLine, pFile) != nullptr) {
        unsigned long long nKiB = 0;
        if (std::sscanf(szLine, "MemAvailable: %llu kB", &nKiB) == 1) {
            nAvailable = static_cast<uint64_t>(nKiB) * 1024;
            break;
        }
    }
    std::fclose(pFile);
    return nAvailable;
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

}  // namespace os
