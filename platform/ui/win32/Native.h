// The seam between the class library and Win32. The class library's headers and
// <windows.h> name the same things differently (DWORD, TRUE, SendMessage, RECT...), so
// neither side includes the other's: this header holds only plain types. The class library
// asks for native windows to be made, changed and read through these functions, one group
// per kind; the native side talks back by delivering a message to a window's procedure
// through the one entry set with SetDelivery, as the system itself does. A list's texts are
// no message: the native side asks the list's row source for them (SetListSource).
//
// Texts are UTF-8 on this side; the native side widens them at its boundary. Handles are
// the system's own (HWND, HDC, HICON) as void pointers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/RowSource.h"

namespace native {

using Window = void*;
using Dc = void*;
using Icon = void*;

struct Rect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// ---- The way back ---------------------------------------------------------------------

// The class library's procedure for a message to a window it has an object for. It runs
// the message as the object's and, for what the object leaves alone, calls CallDefault.
using Delivery = intptr_t (*)(Window hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
void SetDelivery(Delivery pfnDeliver);
// Whether the class library has an object for hWnd: only such windows' messages are
// delivered. Set once at start, beside the delivery.
using HasObject = bool (*)(Window hWnd);
void SetObjectTest(HasObject pfnHasObject);

// Puts the native side in front of a window the class library attaches an object to, so
// that its messages reach the object; once per window.
void Adopt(Window hWnd);

// The window's own handling of a message (its class's procedure, or the dialog manager's).
intptr_t CallDefault(Window hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A file dropped on a window that takes drops: lParam is its path, const char* UTF-8.
inline constexpr uint32_t kFileDropped = 0x8000 + 0x51;  // WM_APP + 0x51

// A window's queue of work to run on its thread, fed from any thread; it runs in posting
// order between the thread's messages, and what is left when the window goes is dropped.
struct PostQueue;
// The window's queue, made on the window's thread the first time; null for no window.
std::shared_ptr<PostQueue> PostQueueOf(Window hWnd);
// Adds fn to the queue and wakes the window's thread; from any thread.
void PostTo(PostQueue& queue, std::function<void()> fn);

// ---- Process ----------------------------------------------------------------------------

void StartUp();
// The thread's message loop until the program is asked to quit; gives its exit code.
int RunMessageLoop();
// The program's name as the system names it (its file's name without extension).
std::string ProgramName();

// ---- Windows ----------------------------------------------------------------------------

bool IsWindow(Window hWnd);
bool IsChild(Window hParent, Window hWnd);
Window Parent(Window hWnd);
int ControlId(Window hWnd);
void SetControlId(Window hWnd, int nID);
Window DialogItem(Window hDialog, int nID);
void SetText(Window hWnd, const char* pszUtf8);
std::string Text(Window hWnd);
Rect ClientRect(Window hWnd);
Rect WindowRect(Window hWnd);
void Move(Window hWnd, const Rect& rect, bool bRepaint);
// Each gives the state before: visible, disabled.
bool Show(Window hWnd, bool bShow);
bool IsVisible(Window hWnd);
bool Enable(Window hWnd, bool bEnable);
bool IsIconic(Window hWnd);
uint32_t Style(Window hWnd);
// The dots per inch the window is drawn at (its monitor's); 96 for none.
uint32_t WindowDpi(Window hWnd);
// Gives the window that had the focus.
Window SetFocus(Window hWnd);
// The window of this thread with the focus, or null.
Window Focus();
bool SetForeground(Window hWnd);
void Invalidate(Window hWnd, const Rect* pRect, bool bErase);
void Update(Window hWnd);
void Destroy(Window hWnd);
// Sends a message as the system would (a WM_SETTEXT's text is UTF-8 here).
intptr_t Send(Window hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// ---- Dialogs ----------------------------------------------------------------------------

struct DialogControl {
    int id;
    std::string windowClass;
    std::string text;      // when ordinal is 0
    uint16_t ordinal = 0;  // a resource's number for an icon static
    int16_t x, y, cx, cy;  // dialog units
    uint32_t style;
    uint32_t exStyle;
    uint32_t helpId;
};

struct DialogLayout {
    uint32_t style;
    uint32_t exStyle;
    int16_t x, y, cx, cy;
    std::string caption;
    uint32_t helpId;
    uint16_t pointSize;
    uint16_t weight;
    uint8_t italic;
    uint8_t charset;
    std::string typeface;  // empty: no DS_SETFONT font
    std::vector<DialogControl> controls;
};

// Makes the dialog's window, hidden, owned by hOwner, its controls in place; nullptr when
// the system refuses the template. A face that is not installed falls back to a Ming face.
Window CreateDialogWindow(const DialogLayout& layout, Window hOwner);
// Centres the dialog on its owner's window (or the work area) and shows it.
void ShowDialog(Window hDialog);
void FocusFirstTabStop(Window hDialog);
// Runs the dialog's messages, its owner disabled, until EndModal; false when the program
// was asked to quit instead.
bool RunModal(Window hDialog);
void EndModal(Window hDialog);
// Appends to the window's real system menu: a separator (id 0, empty text) or an item.
void AppendSystemMenu(Window hWnd, uint32_t nFlags, uint32_t nID, const char* pszUtf8);
void SetIcon(Window hWnd, bool bBig, Icon hIcon);

// ---- Report lists and their headers ------------------------------------------------------

// Always an owner-data list at the system's level, whatever style asks; Style reports
// LVS_OWNERDATA only when style has it. Its texts are asked of its row source.
Window CreateListWindow(Window hParent, uint32_t style, const Rect& rect, int nID);
// The source the list's texts are asked of from now on (nullptr: none, every text empty);
// held until changed or the list's window is gone. The count of rows shown is SetItemCount's.
void SetListSource(Window hList, RowSource* pSource);
RowSource* ListSource(Window hList);
int InsertColumn(Window hList, int nCol, const char* pszHeading, int nFormat, int nWidth);
void SetItemCount(Window hList, int nCount, uint32_t nFlags);
int ItemCount(Window hList);
bool EnsureVisible(Window hList, int nItem, bool bPartialOK);
bool RedrawItems(Window hList, int nFirst, int nLast);
int NextItem(Window hList, int nItem, uint32_t nFlags);
uint32_t SelectedCount(Window hList);
bool SetItemState(Window hList, int nItem, uint32_t nState, uint32_t nMask);
// Each gives the extended style the program asked for (the list's own buffering left out).
uint32_t SetExtendedStyle(Window hList, uint32_t nStyle);
uint32_t ExtendedStyle(Window hList);
Window HeaderOf(Window hList);
// A line of text under the list's rows: a window of its own right below the list, which
// gives it its height (and takes it back when the line goes). Shown while it has a text or
// a legend; a text too long for it is cut at its end, its whole text then its tooltip.
void SetFooter(Window hList, const char* pszUtf8);
// Swatches of the rows' shades with their words (UTF-8), at the line's right end.
void SetFooterLegend(Window hList, const std::vector<std::pair<RowShade, std::string>>& items);
// Grey text in the middle of the list while it has no rows; empty for none.
void SetEmptyHint(Window hList, const char* pszUtf8);
// The header's items: width, format, text (UTF-8).
int HeaderCount(Window hHeader);
bool HeaderItem(Window hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText);
bool SetHeaderItem(Window hHeader, int nPos, const int* pWidth, const int* pFormat,
                   const char* pszText);
void EnableHeaderClicks(Window hList, bool bEnable);

// ---- Drawing ----------------------------------------------------------------------------

uint32_t SysColor(int nIndex);
int SystemMetric(int nIndex);
// A device context over the window's client area with the window's font, for measuring.
Dc WindowDc(Window hWnd);
void ReleaseWindowDc(Window hWnd, Dc hDC);
struct Paint;
Paint* BeginPaint(Window hWnd);
Dc PaintDc(Paint* pPaint);
void EndPaint(Window hWnd, Paint* pPaint);
void ClipTo(Dc hDC, const Rect* pRect);
void Line(Dc hDC, int x0, int y0, int x1, int y1, uint32_t crColor, int nWidth);
void FillRect(Dc hDC, const Rect& rect, uint32_t crColor);
void DrawTextIn(Dc hDC, const std::string& text, const Rect& rect, uint32_t nFormat,
                uint32_t crColor);
void TextExtent(Dc hDC, const std::string& text, int* pcx, int* pcy);
Icon LoadIconResource(uint16_t nID);
Icon IconFromIco(const uint8_t* pData, size_t nSize, int nSize2);
void IconSize(Icon hIcon, int* pcx, int* pcy);
bool DrawIcon(Dc hDC, int x, int y, Icon hIcon);

// ---- Shell: boxes, files, clipboard -------------------------------------------------------

// The system's answer: IDOK, IDYES, IDNO and the like.
int ShowMessageBox(Window hOwner, const char* pszText, const char* pszCaption, uint32_t nType);

struct FileRequest {
    bool bOpen;
    Window hOwner;
    std::vector<std::pair<std::string, std::string>> filters;  // name, patterns
    uint32_t nFilterIndex;
    std::string initialFile;
    std::string initialDir;
    std::string title;
    std::string defaultExtension;
    uint32_t nFlags;  // OFN_ flags
};
struct FileAnswer {
    std::vector<std::string> paths;  // full paths, UTF-8
    uint32_t nFilterIndex;
};
// Empty paths when cancelled.
FileAnswer RunFileDialog(const FileRequest& request);
// The user's Documents folder (FOLDERID_Documents), UTF-8; empty when there is none.
std::string DocumentsFolder();

bool SetClipboardText(const std::string& utf8);

bool AskForText(Window hOwner, const std::string& title, const std::string& prompt,
                std::string& text, const std::vector<std::string>& choices, int& nChoice);

// ---- Window additions ------------------------------------------------------------------

struct Anchor {
    int nID;
    unsigned nEdges;  // 1 left, 2 top, 4 right, 8 bottom
};
bool EnableResizing(Window hDialog, const std::vector<Anchor>& anchors);
bool AcceptDrops(Window hWnd);

struct MenuEntry {
    uint32_t nID;  // 0: a separator, or with a text a heading
    std::string text;
    std::string shortcut;  // "Ctrl+Shift+X", "F3"; empty for none
};
// The control's context menu, and its shortcuts while its window is active; a choice sends
// WM_COMMAND with its id to the control's parent.
bool SetContextMenu(Window hControl, const std::vector<MenuEntry>& entries);
// Asked as the menu opens whether an item's command can act now; greyed when not.
bool SetContextMenuCheck(Window hControl, std::function<bool(uint32_t nID)> canRun);

// ---- Work beside the window -------------------------------------------------------------

// Runs the thread's messages that arrive within nWaitMs (or at once, when some wait);
// false when the program is asked to quit, the request left for the loop outside.
bool PumpOnce(int nWaitMs);
// From any thread: a PumpOnce waiting on the thread that last ran one returns now (or the
// next one at once).
void WakePump();
void SetBusyCursor(bool bBusy);
// A panel over the middle of place: a label and a progress bar (permille < 0: moving).
Window CreateProgressPanel(Window hPlace, const char* pszWhat);
void SetProgress(Window hPanel, int nPermille);
// Disables the dialog's enabled buttons but nCancelId and the place's header clicks; gives
// what was disabled, for EnableAgain.
std::vector<Window> DisableCommands(Window hPlace, int nCancelId);
void EnableAgain(const std::vector<Window>& windows, Window hPlace);

}  // namespace native
