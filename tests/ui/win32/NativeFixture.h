// Native windows and device contexts for the class library's tests on Windows, in plain
// types: the Win32 side is NativeFixture.cpp.
#pragma once

#include <cstdint>
#include <string>

namespace fixture {

// A hidden top-level window of a plain class, and a child of it with a control id.
void* MakeWindow();
void* MakeChild(void* hParent, int nID);
void DestroyNative(void* hWnd);
bool NativeExists(void* hWnd);

// What the system does: a notification from the child to its parent, a command to a window.
intptr_t NotifyParent(void* hChild, uint32_t nCode);
intptr_t Command(void* hWnd, int nID, int nCode);
std::string NativeTitle(void* hWnd);

// A device context over a white bitmap of cx by cy pixels, its pixels read back as 0x00bbggrr.
void* MakeBitmapDc(int cx, int cy);
uint32_t PixelAt(void* hDC, int x, int y);
void DeleteBitmapDc(void* hDC);

}  // namespace fixture
