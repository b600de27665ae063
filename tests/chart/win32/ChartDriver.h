// Drives the chart's window as the mouse and the keyboard would, and reads a PNG file back
// through GDI+. Plain types: the Win32 side is ChartDriverFixture.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace chartdriver {

inline constexpr unsigned kEscape = 0x1B;
inline constexpr unsigned kHome = 0x24;
inline constexpr unsigned kDown = 0x28;
inline constexpr unsigned kAdd = 0x6B;  // + on the keypad

// A left click at (x, y) of the window's client area: press, then release.
void click(void* hWnd, int x, int y);
// A key pressed and let go, as the keyboard sends it to the window with the focus.
void Key(void* hWnd, unsigned nKey);
bool IsWindow(void* hWnd);
bool isVisible(void* hWnd);
std::string className(void* hWnd);
std::string title(void* hWnd);
void* owner(void* hWnd);
// The window's context menu's items, read while it is up and then closed ("" separators).
std::vector<std::string> contextMenuItems(void* hWnd);

// A PNG file's size and pixels (0x00RRGGBB, top-down) as GDI+ decodes them.
bool readPng(const std::string& path, int* pnWidth, int* pnHeight, std::vector<uint32_t>* pPixels);

}  // namespace chartdriver
