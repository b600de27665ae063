// Native windows and device contexts for the class library's tests on Windows, in plain
// types: the Win32 side is NativeFixture.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace fixture {

// A hidden top-level window of a plain class, and a child of it with a control id.
void* MakeWindow();
void* MakeChild(void* hParent, int nID);
// A hidden top-level window without a frame, which wine shows and hides at once where a
// framed one waits seconds for a window manager that a virtual display does not run.
void* MakePopup();
void DestroyNative(void* hWnd);
bool NativeExists(void* hWnd);

// What the system does: a notification from the child to its parent, a command to a window.
intptr_t NotifyParent(void* hChild, uint32_t nCode);
intptr_t Command(void* hWnd, int nID, int nCode);
std::string NativeTitle(void* hWnd);

// A list's cell as the system's list gives it to a program (LVM_GETITEMTEXTW) into a buffer
// of cchTextMax units: the units before the zero, and whether there was one in the buffer.
std::u16string ItemTextUnits(void* hList, int nRow, int nColumn, int cchTextMax, bool* pTerminated);
// The count of rows the system's list shows, set as a stray LVM_SETITEMCOUNT would.
void SetSystemRowCount(void* hList, int nCount);
// Shows the window and paints it at once, as the system would when it comes up.
void ShowAndPaint(void* hWnd);
// Whether a part of the window waits to be painted.
bool NeedsPaint(void* hWnd);
// The list's rows in view: the first, and how many fit.
int TopRow(void* hList);
int RowsPerPage(void* hList);

// A device context over a white bitmap of cx by cy pixels, its pixels read back as 0x00bbggrr.
void* MakeBitmapDc(int cx, int cy);
uint32_t PixelAt(void* hDC, int x, int y);
void DeleteBitmapDc(void* hDC);

}  // namespace fixture
