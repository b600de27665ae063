#include "platform/os/System.h"

#include <ctime>

DWORD GetTickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint64_t ms =
        static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<DWORD>(ms);
}

DWORD GetVersion() {
    // 6.1: a major version of 5 or more selects the full-size records of the file dialog.
    return 0x0106;
}

namespace os {

namespace {
// One generator per process, as the C library's; used on the user-interface thread only.
uint32_t g_randState = 1;
}  // namespace

void srand(unsigned int seed) {
    g_randState = seed;
}

int rand() {
    g_randState = g_randState * 214013u + 2531011u;
    return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

}  // namespace os
