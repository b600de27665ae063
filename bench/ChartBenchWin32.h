// The Win32 side of the Windows chart benchmark, in plain types: keys, the wheel and a size
// given to the chart's window as the system gives them, and a paint of what is pending.
#pragma once

namespace chartbench {

inline constexpr unsigned kAdd = 0x6B;       // + on the keypad
inline constexpr unsigned kSubtract = 0x6D;  // - on the keypad

void Key(void* hWnd, unsigned nKey);
// A notch of the wheel (up: zoom in) at the middle of the client area.
void wheel(void* hWnd, bool bUp);
// The window's frame sized so that its client area is cx by cy pixels.
void sizeClient(void* hWnd, int cx, int cy);
// Runs the messages waiting, then paints what is invalid now.
void paintNow(void* hWnd);
// Processor time of the whole process, all threads, in milliseconds.
double cpuMilliseconds();

}  // namespace chartbench
