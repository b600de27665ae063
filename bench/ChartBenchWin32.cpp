/*
 * Drives a chart window from within its own thread, with synchronous input messages, and measures
 * what the process spends. Sent messages are handled before the call returns, while posted ones
 * and repaints wait until paintNow runs them.
 */
#include "bench/ChartBenchWin32.h"

#include <windows.h>

namespace chartbench {

void Key(void* hWnd, unsigned nKey) {
    SendMessageW(static_cast<HWND>(hWnd), WM_KEYDOWN, nKey, 1);
    // 0xC0000001 is a repeat count of 1 with bits 30 and 31 set: the key was down and is now
    // released.
    SendMessageW(static_cast<HWND>(hWnd), WM_KEYUP, nKey, 0xC0000001);
}

void wheel(void* hWnd, bool bUp) {
    RECT r{};
    GetClientRect(static_cast<HWND>(hWnd), &r);
    POINT at{r.right / 2, r.bottom / 2};
    // WM_MOUSEWHEEL carries screen coordinates, unlike other mouse messages.
    ClientToScreen(static_cast<HWND>(hWnd), &at);
    const short nDelta = bUp ? WHEEL_DELTA : -WHEEL_DELTA;
    SendMessageW(static_cast<HWND>(hWnd), WM_MOUSEWHEEL, MAKEWPARAM(0, nDelta),
                 MAKELPARAM(at.x, at.y));
}

void sizeClient(void* hWnd, int cx, int cy) {
    RECT r{0, 0, cx, cy};
    AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(static_cast<HWND>(hWnd), GWL_STYLE)),
                       FALSE, 0);
    // The adjusted rectangle's left and top can be negative, so the outer size is the difference
    // of its edges.
    SetWindowPos(static_cast<HWND>(hWnd), nullptr, 0, 0, r.right - r.left, r.bottom - r.top,
                 SWP_NOMOVE | SWP_NOZORDER);
}

void paintNow(void* hWnd) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    UpdateWindow(static_cast<HWND>(hWnd));
    // GDI batches drawing calls; flushing puts their cost inside the caller's timing.
    GdiFlush();
}

double cpuMilliseconds() {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME& t) {
        // FILETIME counts 100 ns units, 10,000 to the millisecond: 156,250 units give 15.625 ms.
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

}  // namespace chartbench
