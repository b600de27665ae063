// The Win32 side of the chart's window, in plain types: the program's headers (the log's
// Win32-shaped types) and <windows.h> do not meet in one source, so the window's class and
// procedure live in ChartNative.cpp and hand what happens to the window's object as calls.
#pragma once

#include <string>
#include <vector>

namespace chartnative {

using Window = void*;
using Dc = void*;

enum class Mouse { LeftDown, LeftUp, LeftDouble, MiddleDown, MiddleUp, Move, Leave };
enum class Key { Other, Escape, Home, Left, Right, Up, Down, ZoomIn, ZoomOut, PageUp, PageDown };
// Modifiers as the chart counts them (kChartShift, kChartControl).
inline constexpr unsigned kShift = 1;
inline constexpr unsigned kControl = 2;

// What the window hands on; coordinates are the client area's pixels.
class Events {
public:
    virtual ~Events() = default;
    // Paint the rectangle [left, right) x [top, bottom) of hDC.
    virtual void onPaint(Dc hDC, int left, int top, int right, int bottom) = 0;
    virtual void onSize(int cx, int cy) = 0;
    // bButtonsDown: a button is still held after this one (a drag goes on).
    virtual void onMouse(Mouse what, int x, int y, unsigned modifiers, bool bButtonsDown) = 0;
    virtual void onWheel(int x, int y, double dNotches, unsigned modifiers) = 0;
    // False: not the chart's key, the system's handling follows.
    virtual bool onKey(Key key, unsigned modifiers) = 0;
    // At a point of the screen; from the keyboard, the window's middle.
    virtual void onContextMenu(int x, int y) = 0;
    virtual void onDpiChanged(unsigned nDpi) = 0;
    // The window is gone; nothing of it may be used after this.
    virtual void onDestroyed() = 0;
};

// A hidden top-level window of the class "QuarnelChart" owned by hOwner, of cx by cy pixels
// at 96 dots per inch (grown for the owner's), the program's icon (the owner's where it has
// one). Null when none could be made.
Window createChartWindow(Window hOwner, Events* pEvents, int cx, int cy);
void destroy(Window hWnd);
void setTitle(Window hWnd, const std::string& title);
std::string title(Window hWnd);
void invalidate(Window hWnd);
unsigned dpiOf(Window hWnd);
void clientSize(Window hWnd, int* pcx, int* pcy);
void capture(Window hWnd, bool bOn);
void focus(Window hWnd);
// Shown, restored when minimised, and brought to the front with the keyboard's focus.
void showInFront(Window hWnd);
// The window that is active in this thread now (the dialog opening the chart).
Window activeWindow();

void blit(Dc hTarget, int left, int top, int right, int bottom, Dc hSource);
void fillWhite(Dc hTarget, int left, int top, int right, int bottom);

// A popup menu at a point of the screen; "" is a separator, a disabled item is greyed.
// The index of the item chosen, or -1.
struct MenuItem {
    std::string text;
    bool bEnabled = true;
};
int popupMenu(Window hWnd, int x, int y, const std::vector<MenuItem>& items);

// The save dialog over hWnd proposing the UTF-8 path proposed; the name chosen, or empty.
std::string chooseSaveName(Window hWnd, const std::string& title, const std::string& proposed,
                           const std::string& filterName, const std::string& extension);
// A warning in a message box over hWnd.
void warn(Window hWnd, const std::string& title, const std::string& text);
// The picture on the clipboard as a packed DIB and, when png is not empty, as "PNG".
bool setClipboardPicture(Window hWnd, const std::string& dib, const std::string& png);

// The wait cursor while the object lives.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    void* m_before;
};

}  // namespace chartnative
