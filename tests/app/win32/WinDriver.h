// Drives the program's windows on Windows from inside the test, as a user would: steps run
// from a timer of the window's own thread, so they run inside the modal loops of the dialog
// and of its message boxes. Plain types only: the Win32 side is WinDriver.cpp.
#pragma once

#include <functional>
#include <string>

namespace windriver {

// Runs step once, nMs from now, inside whatever message loop runs then.
void After(int nMs, std::function<void()> step);

// The list's row count and a cell's text as the list shows it (asked through the list's
// own text request, as its painting does).
int RowCount(void* hList);
std::string CellText(void* hList, int nRow, int nColumn);
// A click on the header item nColumn of the list, by the mouse.
void ClickHeading(void* hList, int nColumn);
// A click on a push button, by the mouse.
void ClickButton(void* hButton);

// The message box owned by hOwner's window now up: its text, and a press of its OK button.
// Empty when there is none.
std::string MessageBoxText(void* hOwner);
bool CloseMessageBox(void* hOwner);
// Whether the window takes input.
bool IsEnabled(void* hWnd);
// The title of the top-level window that holds hWnd.
std::string TopLevelTitle(void* hWnd);
// Whether the window's system menu holds an item of this command.
bool SystemMenuHas(void* hWnd, unsigned nCommand);

}  // namespace windriver
