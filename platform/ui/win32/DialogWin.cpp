// The windows of CDialog on Windows: made by the dialog manager from the template as it
// stands in memory, run in a modal loop of our own (so that work beside the window and the
// shortcuts of its controls run in it too), with the real system menu.
#include <cstring>

#include "platform/ui/Dialog.h"
#include "platform/ui/Icon.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/win32/GdiSurface.h"
#include "platform/ui/win32/Native.h"

namespace {

constexpr const char* kCloseItem = "關閉(&C)";

// Copies the template into the native layer's own structure, field by field. A null caption,
// typeface or window class becomes an empty string.
native::DialogLayout LayoutOf(const DialogTemplate& dialog) {
    native::DialogLayout layout{};
    layout.style = dialog.style;
    layout.exStyle = dialog.exStyle;
    layout.x = dialog.x;
    layout.y = dialog.y;
    layout.cx = dialog.cx;
    layout.cy = dialog.cy;
    layout.caption = dialog.caption != nullptr ? dialog.caption : "";
    layout.helpId = dialog.helpId;
    layout.pointSize = dialog.pointSize;
    // The plain form of a template carries no weight, italic or character set.
    layout.weight = dialog.extended ? dialog.weight : 0;
    layout.italic = dialog.extended ? dialog.italic : 0;
    layout.charset = dialog.extended ? dialog.charset : DEFAULT_CHARSET;
    layout.typeface = dialog.typeface != nullptr ? dialog.typeface : "";
    for (const DialogItemTemplate& item : dialog.items) {
        native::DialogControl control{};
        control.id = item.id;
        control.windowClass = item.windowClass != nullptr ? item.windowClass : "";
        // A control's text is either a resource number or a string; the one that does not apply
        // keeps its empty default.
        if (item.text.IsOrdinal()) {
            control.ordinal = item.text.ordinal;
        } else {
            control.text = item.text.text;
        }
        control.x = item.x;
        control.y = item.y;
        control.cx = item.cx;
        control.cy = item.cy;
        control.style = item.style;
        control.exStyle = item.exStyle;
        control.helpId = item.helpId;
        layout.controls.push_back(std::move(control));
    }
    return layout;
}

}  // namespace

BOOL CDialog::CreateModalWindow(const DialogTemplate& dialog, CWnd* pOwner) {
    auto hWnd = static_cast<HWND>(
        native::CreateDialogWindow(LayoutOf(dialog), pOwner != nullptr ? pOwner->m_hWnd : nullptr));
    if (hWnd == nullptr) {
        return FALSE;
    }
    // A window that could not be bound to this object is destroyed at once, so that failure leaves
    // no window behind.
    if (!Attach(hWnd)) {
        native::Destroy(hWnd);
        return FALSE;
    }
    return TRUE;
}

// Returns once the loop ends, which EndModalLoop asks for. The menu is completed before the window
// is shown; items appended to m_sysMenu after that are not copied.
void CDialog::RunModalLoop(BOOL bFocusFirst) {
    // What the program appended to the system menu after Close goes onto the real one.
    if (m_sysMenu.m_hMenu != nullptr) {
        // Position 0 is the Close item that GetSystemMenu puts in, and the real menu has its own.
        // With two items appended the count is 3, and positions 1 and 2 are copied.
        for (int i = 1; i < m_sysMenu.GetMenuItemCount(); ++i) {
            const UINT nState = m_sysMenu.GetMenuState(i, MF_BYPOSITION);
            CString strText;
            m_sysMenu.GetMenuString(i, strText, MF_BYPOSITION);
            native::AppendSystemMenu(m_hWnd, nState, m_sysMenu.GetMenuItemID(i), strText);
        }
    }
    native::ShowDialog(m_hWnd);
    // With FALSE the focus is left where it already is.
    if (bFocusFirst) {
        native::FocusFirstTabStop(m_hWnd);
    }
    native::RunModal(m_hWnd);
}

void CDialog::EndModalLoop() {
    native::EndModal(m_hWnd);
}

// Hands out a menu kept in the object, not the real one; RunModalLoop carries the additions over.
// A dialog without a template or without WS_SYSMENU has none. With bRevert the additions are
// dropped, the menu is rebuilt with Close alone, and the result is null.
CMenu* CDialog::GetSystemMenu(BOOL bRevert) {
    const DialogTemplate* dialog = GetTemplate();
    if (dialog == nullptr || (dialog->style & WS_SYSMENU) == 0) {
        return nullptr;
    }
    if (bRevert) {
        m_sysMenu.DestroyMenu();
    }
    // Made at the first request, so a null m_hMenu tells RunModalLoop that there is nothing to
    // append.
    if (m_sysMenu.m_hMenu == nullptr) {
        m_sysMenu.CreatePopupMenu();
        m_sysMenu.AppendMenu(MF_STRING, SC_CLOSE, kCloseItem);
    }
    return bRevert ? nullptr : &m_sysMenu;
}

BOOL CDialog::IsIconic() const {
    return m_hWnd != nullptr && native::IsIconic(m_hWnd);
}

// Closing goes in steps: SC_CLOSE sends WM_CLOSE, and WM_CLOSE sends the command of the Cancel
// button. Each step is a message of its own, so a dialog can handle any of them and stop the chain
// there.
LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_SYSCOMMAND:
            // The system uses the low four bits of a system command itself, so they are masked off
            // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
            if ((wParam & 0xFFF0) == SC_CLOSE) {
                SendMessage(WM_CLOSE);
                return 0;
            }
            break;
        case WM_CLOSE:
            SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                        reinterpret_cast<LPARAM>(GetDlgItem(IDCANCEL)));
            return 0;
        case WM_SETICON: {
            // Anything but ICON_BIG goes to the small icon's slot. The slot is updated even
            // without a window, and the icon it held before is returned to the sender.
            HICON& slot = wParam == ICON_BIG ? m_hIconBig : m_hIconSmall;
            HICON previous = slot;
            slot = reinterpret_cast<HICON>(lParam);
            if (m_hWnd != nullptr) {
                native::SetIcon(m_hWnd, wParam == ICON_BIG, slot);
            }
            return reinterpret_cast<LRESULT>(previous);
        }
        default:
            break;
    }
    return CWnd::DefWindowProc(message, wParam, lParam);
}

struct CPaintDC::Painting {
    HWND hWnd = nullptr;
    // Stays null when there is no window to paint, and the destructor then skips EndPaint.
    native::Paint* pPaint = nullptr;
    std::unique_ptr<DrawSurface> surface;
};

CPaintDC::CPaintDC(CWnd* pWnd) : m_pPainting(std::make_unique<Painting>()) {
    // Outside the window's painting the system gives a context that draws nowhere visible.
    if (pWnd != nullptr && pWnd->m_hWnd != nullptr) {
        m_pPainting->hWnd = pWnd->m_hWnd;
        // Must be matched by one EndPaint for the same window, which is why the window is kept in
        // hWnd.
        m_pPainting->pPaint = native::BeginPaint(pWnd->m_hWnd);
        m_pPainting->surface =
            std::make_unique<uiwin::GdiSurface>(native::PaintDc(m_pPainting->pPaint));
    } else {
        m_pPainting->surface = std::make_unique<RecordingSurface>();
    }
    Attach(m_pPainting->surface->GetHdc());
}

CPaintDC::~CPaintDC() {
    // CDC lets go of the handle first, then the surface goes, and only then does EndPaint give up
    // the context that the surface was drawing on.
    Detach();
    m_pPainting->surface.reset();
    if (m_pPainting->pPaint != nullptr) {
        native::EndPaint(m_pPainting->hWnd, m_pPainting->pPaint);
    }
}
