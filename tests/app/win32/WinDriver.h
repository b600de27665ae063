// Drives the program's windows on Windows from inside the test, as a user would: steps run
// from a timer of the window's own thread, so they run inside the modal loops of the dialog
// and of its message boxes. Plain types only: the Win32 side is WinDriver.cpp.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace windriver {

// Runs step once, nMs from now, inside whatever message loop runs then.
void After(int nMs, std::function<void()> step);
// Runs the messages waiting, after waiting a moment for one, as the window's loops do.
void Pump();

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

// A key pressed and let go with modifiers held ('C' Ctrl, 'S' Shift), as the keyboard gives
// it to hFocus, which is given the focus first; the window's loop takes it from there.
void PressKeys(void* hFocus, const std::string& modifiers, unsigned nKey);
// A key pressed and let go where the keyboard sends it now: to the window with the focus;
// with none, to the active window as a system key, which no dialog takes as its own.
void PressKeyWhereFocused(unsigned nKey);
// Whether the window has the keyboard's focus.
bool HasFocus(void* hWnd);
// A right click in the middle of the window's client area.
void RightClick(void* hWnd);
// The popup menu up now: its items' texts (separators as ""); empty when none is up.
std::vector<std::string> PopupMenuItems();
void ClosePopupMenu();
// A box owned by hOwner's window now up, other than a message box: its title, and an end
// to it by its Cancel (or OK) button. Empty when there is none.
std::string OwnedBoxTitle(void* hOwner);
bool CancelOwnedBox(void* hOwner, int nButton);
// Work's progress over the list: its panel's text; empty when no panel shows.
std::string ProgressPanelText(void* hList);
// The window's system menu chosen item, as the system menu sends it.
void ChooseSystemCommand(void* hWnd, unsigned nCommand);

// Starts the program (its path and one argument, UTF-8), waits for its window whose title
// is title, then closes that window as its close box does and waits for the program to
// end. False when no such window came up; pnExit gets the program's exit code.
bool StartAndClose(const std::string& program, const std::string& argument,
                   const std::string& title, unsigned* pnExit);

// The open or save dialog owned by hOwner's window now up: its file name set to path and
// its OK pressed. False when none is up.
bool ChooseInFileDialog(void* hOwner, const std::string& path);
// The folder the open or save dialog owned by hOwner's window shows now; "" when none is up.
std::string FileDialogFolder(void* hOwner);
// The user's Documents folder as the shell names it (FOLDERID_Documents).
std::string DocumentsFolder();
// A file dropped on the window from a file manager (the system's WM_DROPFILES).
void DropFile(void* hWnd, const std::string& path);
// The clipboard's text (CF_UNICODETEXT), UTF-8.
std::string ClipboardText();
// Grows the window's frame by dx, dy; a child's rectangle in its parent's client area.
void GrowBy(void* hWnd, int dx, int dy);
struct Box {
    int left, top, right, bottom;
};
Box PlaceInParent(void* hChild);
// Four numbers of the dialog's units in its pixels, each as the dialog manager maps it.
Box DialogUnitsToPixels(void* hDialog, const Box& units);
// The face of the font the window draws its text in.
std::string FontFace(void* hWnd);

// The version record's four numbers of a program file; false when it has none.
bool FileVersion(const std::string& program, unsigned nVersion[4]);
// A text of the version record's string table (its first language), "" when none.
std::string FileVersionText(const std::string& program, const std::string& key);
// The program file's manifest (resource 1 of type 24) as text, "" when none; and whether it
// holds an icon group.
std::string FileManifest(const std::string& program);
bool FileHasIcon(const std::string& program);

// High DPI. The system's scale at start-up is the registry's (HKCU\Control Panel\Desktop
// LogPixels, which wine reads too); it holds for the processes started after it is set.
// SetStartUpDpi gives the value before (0: none) for RestoreStartUpDpi.
unsigned SetStartUpDpi(unsigned nDpi);
void RestoreStartUpDpi(unsigned nFormer);
// Makes this process per-monitor DPI aware (v2), as the program's manifest makes the
// program; before any window is made. False when the system refuses.
bool BecomePerMonitorAware();
unsigned WindowDpi(void* hWnd);
// What the system sends a window moved to a monitor of another scale: WM_DPICHANGED to
// nNewDpi from nOldDpi, suggesting the window's frame scaled by their ratio at its corner.
void SendDpiChanged(void* hWnd, unsigned nNewDpi, unsigned nOldDpi);
// Runs this test program again with the filter (disabled tests included), its environment
// plus name=value; its exit code, or -1 when it could not start.
int RunThisProgram(const std::string& filter, const std::string& name, const std::string& value);
// The direct children of a window (or of the message box owned by hOwner's window, through
// MessageBoxParts) as placed in its client area, with the width of their text in their font.
struct Part {
    std::string className;
    Box place;
    int nTextWidth;
};
std::vector<Part> ChildParts(void* hWnd);
Box ClientBox(void* hWnd);
// The message box owned by hOwner's window now up, or null.
void* MessageBoxOf(void* hOwner);

// The line at the foot of the list; empty when it has none.
std::string FooterText(void* hList);
// The window of the line under the list's rows, or null.
void* FooterOf(void* hList);
// The pixels of the header item nColumn as the screen shows them, in the strip of its
// right part where a sort mark goes (in units of a quarter of the item's height: from
// 3u + 2 to u from its right edge, u from its top and bottom).
std::vector<unsigned> MarkStrip(void* hList, int nColumn);

}  // namespace windriver
