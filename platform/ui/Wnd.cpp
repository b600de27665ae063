// What every window object does whatever stands behind its handle: the message
// dispatch through the maps, reflection to controls, and the default handling.
#include "platform/ui/Wnd.h"

CWnd::CWnd() = default;

CWnd::~CWnd() {
    if (m_hWnd != nullptr) {
        Detach();
    }
}

BOOL CWnd::SubclassWindow(HWND hWnd) {
    if (!Attach(hWnd)) {
        return FALSE;
    }
    PreSubclassWindow();
    return TRUE;
}

HWND CWnd::UnsubclassWindow() {
    return Detach();
}

void CWnd::PreSubclassWindow() {}

void CWnd::PostNcDestroy() {}

// Calls this object's WindowProc directly, so the handlers have run by the time it returns.
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WindowProc(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may send this window another message before it ends. Putting the outer message
    // back afterwards lets a later Default() in that handler act on the right one.
    const CurrentMessage previous = m_current;
    m_current = CurrentMessage{message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) {
        result = DefWindowProc(message, wParam, lParam);
    }
    m_current = previous;
    return result;
}

// Uses the parameters as WindowProc received them, so a handler that alters its own copies does
// not change what the default handling sees. It is meaningful only while a message is being
// handled.
LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            *pResult = 1;
            return TRUE;
        }
        // FALSE makes WindowProc go on to DefWindowProc; commands do not fall through to the plain
        // map lookup below.
        return FALSE;
    }
    if (message == WM_NOTIFY) {
        return OnNotify(wParam, lParam, pResult);
    }
    // For WM_DRAWITEM the window's own map comes first and the control second, the reverse of the
    // order for commands and notifications.
    if (DispatchFromMap(message, 0, 0, wParam, lParam, pResult)) {
        return TRUE;
    }
    if (message == WM_DRAWITEM && lParam != 0) {
        // An owner-drawn control's request goes back to the control's own object.
        const auto* pHead = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (CWnd* pControl = FromHandlePermanent(pHead->hwndItem)) {
            return pControl->SendChildNotify(message, wParam, lParam, pResult);
        }
    }
    return FALSE;
}

// The low word of wParam is the identifier and the high word the notification code: 0x00010005 is
// code 1 from identifier 5. lParam is the sending control's handle; when it is zero, there is no
// control to ask and the map is searched at once.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT nID = LOWORD(wParam);
    const UINT nCode = HIWORD(wParam);
    if (lParam != 0) {
        if (CWnd* pControl = FromHandlePermanent(reinterpret_cast<HWND>(lParam))) {
            LRESULT result = 0;
            // A window named as its own sender skips reflection and goes to its ordinary entries.
            if (pControl != this &&
                pControl->SendChildNotify(WM_COMMAND, wParam, lParam, &result)) {
                return TRUE;
            }
        }
    }
    LRESULT result = 0;
    return DispatchFromMap(WM_COMMAND, nCode, nID, wParam, lParam, &result);
}

BOOL CWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
    if (pHeader == nullptr) {
        return FALSE;
    }
    if (CWnd* pControl = FromHandlePermanent(pHeader->hwndFrom)) {
        // pResult goes along to the control, so the value set by a reflected handler is what the
        // sender gets back.
        if (pControl != this && pControl->SendChildNotify(WM_NOTIFY, wParam, lParam, pResult)) {
            return TRUE;
        }
    }
    return DispatchFromMap(WM_NOTIFY, pHeader->code, static_cast<UINT>(pHeader->idFrom), wParam,
                           lParam, pResult);
}

// The public way in for a parent's object; a control changes the behaviour by overriding the
// protected OnChildNotify.
BOOL CWnd::SendChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Reflected entries are kept under WM_REFLECT_BASE plus the message, so a control's handler for
// its own notification is not confused with one for a notification from its children. The
// identifier passed is 0, so an entry must have bAnyID set or identifier 0 to match. For
// WM_NOTIFY, lParam must point to a header; OnNotify turns null away before it reflects.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    switch (message) {
        case WM_NOTIFY: {
            const auto* pHeader = reinterpret_cast<const NMHDR*>(lParam);
            return DispatchFromMap(WM_REFLECT_BASE + WM_NOTIFY, pHeader->code, 0, wParam, lParam,
                                   pResult);
        }
        case WM_COMMAND:
            return DispatchFromMap(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam,
                                   pResult);
        case WM_DRAWITEM:
            return DispatchFromMap(WM_REFLECT_BASE + WM_DRAWITEM, 0, 0, wParam, lParam, pResult);
        default:
            return FALSE;
    }
}

BOOL CWnd::DispatchFromMap(UINT message, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam,
                           LRESULT* pResult) {
    // Only these four messages are compared by code and identifier. For the rest the message alone
    // decides, and the nCode and nID passed in are ignored.
    const bool bCoded = message == WM_COMMAND || message == WM_NOTIFY ||
                        message == WM_REFLECT_BASE + WM_NOTIFY ||
                        message == WM_REFLECT_BASE + WM_COMMAND;
    for (const MessageMap* pMap = GetMessageMap(); pMap != nullptr;
         pMap = pMap->pfnGetBaseMap != nullptr ? pMap->pfnGetBaseMap() : nullptr) {
        for (const MessageMapEntry* pEntry = pMap->lpEntries; pEntry->nMessage != 0; ++pEntry) {
            if (pEntry->nMessage != message) {
                continue;
            }
            if (bCoded && (pEntry->nCode != nCode || (!pEntry->bAnyID && pEntry->nID != nID))) {
                continue;
            }
            // The first matching entry ends the search, derived maps before base maps. If its
            // thunk gives FALSE, no later entry is tried and the caller sees the message as not
            // handled.
            return pEntry->pfnThunk(this, wParam, lParam, pResult);
        }
    }
    return FALSE;
}

// Takes no parameters, so it relies on Default() and the message stored by WindowProc; call it
// only from within the handling of that message.
void CWnd::OnDestroy() {
    Default();
}

void CWnd::OnPaint() {
    Default();
}

const MessageMap* CWnd::GetThisMessageMap() {
    // The end of each chain of maps that reaches CWnd: no entries and no base, so DispatchFromMap
    // gives FALSE after it.
    static const MessageMapEntry entries[] = {{0, 0, 0, FALSE, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CWnd::GetMessageMap() const {
    return GetThisMessageMap();
}

HWND CWnd::GetDlgItem(int nID) const {
    // The leading :: is needed because the member of the same name would hide the free function.
    return ::GetDlgItem(m_hWnd, nID);
}

void CWnd::Invalidate(BOOL bErase) {
    InvalidateRect(nullptr, bErase);
}
