// What the Windows list's look tests read of the system's windows, in plain types: the
// Win32 side is LookFixture.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace look {

struct Box {
    long left, top, right, bottom;
};

// A pixel of the window's client area as it stands on the screen, 0x00bbggrr.
uint32_t ClientPixel(void* hWnd, int x, int y);
// How many pixels of the client rectangle are neither of the two colours given.
int PixelsOtherThan(void* hWnd, const Box& box, uint32_t crOne, uint32_t crOther);
uint32_t SystemColor(int nIndex);
// A row's rectangle in the list's client area, its client rectangle, and a window's
// rectangle in its parent's client area.
Box RowBox(void* hList, int nRow);
Box ClientBox(void* hWnd);
Box BoxInParent(void* hWnd);
// What the list's parent answers when the system asks as it does: a row's tip, the empty
// list's text (and whether it answered at all).
std::string AskedTip(void* hList, int nRow, const std::string& cellText);
std::string AskedEmptyText(void* hList, bool* pAnswered);
// The line under the list: its window (a sibling of the list), and the text of its tooltip
// (empty: none).
void* FooterOf(void* hList);
std::string FooterTip(void* hFooter);
void ResizeClient(void* hWnd, int cx, int cy);
void Press(void* hWnd, unsigned nKey);
void Select(void* hList, int nRow);
void PaintNow(void* hWnd);

}  // namespace look
