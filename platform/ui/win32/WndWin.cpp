// The window operations of CWnd over native windows, the one object per window, and the
// entry through which the native side delivers a window's messages to its object.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/ui/Dc.h"
#include "platform/ui/Wnd.h"
#include "platform/ui/win32/GdiSurface.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/WindowLink.h"

// Reaches the parts of CWnd that only the link may touch.
struct WndAccess {
    // Clears the handle before PostNcDestroy, so the object already counts as windowless while its
    // last notification runs. Nothing here touches pWnd after that call, so an override may end
    // the object's life in it.
    static void Forget(CWnd* pWnd) {
        pWnd->m_hWnd = nullptr;
        pWnd->PostNcDestroy();
    }
};

// Deliver compares incoming messages with uiwin's constant, while the native side has its own; if
// the two drifted apart, a drop would run as an ordinary message.
static_assert(native::kFileDropped == uiwin::kFileDropped);

namespace uiwin {
namespace {

// One window's entry in the map. The object is referred to, not owned. The flag lives and dies
// with the entry, so a window that is detached and attached again starts with it unset.
struct Link {
    CWnd* pWnd;
    bool bDestroySent;
};

std::unordered_map<HWND, Link>& Links() {
    static std::unordered_map<HWND, Link> links;
    return links;
}

// Runs a message as the window's object's; a control's notification to a parent without an
// object is offered to the control's own object, as reflected. What no object takes is the
// window's own handling of the message as the system sent it.
intptr_t Run(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, HWND hControl,
             LPARAM lSystemParam) {
    // An attached window's object gets every message first, and its answer is final: the control
    // is not asked as well, even if the object ignores the notification.
    if (CWnd* pWnd = Lookup(hWnd)) {
        return pWnd->SendMessage(message, wParam, lParam);
    }
    if (CWnd* pControl = hControl != nullptr ? Lookup(hControl) : nullptr) {
        LRESULT result = 0;
        if (pControl->SendChildNotify(message, wParam, lParam, &result)) {
            return result;
        }
    }
    // The default handling gets lSystemParam, not lParam: for WM_DRAWITEM, lParam points to
    // Deliver's altered copy, whose device context is not the one the system passed.
    return native::CallDefault(hWnd, message, wParam, lSystemParam);
}

// The native side's messages. A header's owner-draw request carries the system's device
// context; the object draws through a surface over it.
intptr_t Deliver(native::Window hNative, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    const HWND hWnd = static_cast<HWND>(hNative);
    // A drop carries a path in lParam and ends here, without passing through Run; the 1 or 0
    // reports whether it was taken.
    if (message == kFileDropped) {
        return HandleDrop(hWnd, reinterpret_cast<LPCSTR>(lParam)) ? 1 : 0;
    }
    if (message == WM_DRAWITEM && lParam != 0) {
        // Works on a copy, so the system's structure keeps its own device context. The copy and
        // the surface both live on this stack frame, so a handler must not keep the pointer or the
        // context after it returns.
        DRAWITEMSTRUCT item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        uiwin::GdiSurface surface(item.hDC);
        item.hDC = surface.GetHdc();
        return Run(hWnd, message, wParam, reinterpret_cast<LPARAM>(&item), item.hwndItem, lParam);
    }
    if (message == WM_NOTIFY && lParam != 0) {
        auto* pHeader = reinterpret_cast<NMHDR*>(lParam);
        return Run(hWnd, message, wParam, lParam, pHeader->hwndFrom, lParam);
    }
    return Run(hWnd, message, wParam, lParam, nullptr, lParam);
}

bool HasObject(native::Window hNative) {
    return Lookup(static_cast<HWND>(hNative)) != nullptr;
}

}  // namespace

// Setting the same two callbacks again changes nothing, so Bind can call this for every window and
// no separate start-up call has to come before the first Attach.
void Connect() {
    native::SetDelivery(&Deliver);
    native::SetObjectTest(&HasObject);
}

// Refuses a null argument, a window that already has an object and a window that no longer exists.
// It does not look for pWnd under another handle and does not set m_hWnd; Attach takes care of
// both.
BOOL Bind(HWND hWnd, CWnd* pWnd) {
    if (hWnd == nullptr || pWnd == nullptr || Links().count(hWnd) != 0 || !native::IsWindow(hWnd)) {
        return FALSE;
    }
    Connect();
    native::Adopt(hWnd);
    // A control's notifications go to its parent: they reach the control's object even
    // where the parent has none.
    if (native::Window hParent = native::Parent(hWnd)) {
        native::Adopt(hParent);
    }
    Links().emplace(hWnd, Link{pWnd, false});
    return TRUE;
}

// Only removes the entry: no WM_DESTROY is sent and the object's m_hWnd stays as it was, for the
// caller to clear. The pointer is copied out first because erasing invalidates the iterator.
CWnd* Unbind(HWND hWnd) {
    auto it = Links().find(hWnd);
    if (it == Links().end()) {
        return nullptr;
    }
    CWnd* pWnd = it->second.pWnd;
    Links().erase(it);
    return pWnd;
}

CWnd* Lookup(HWND hWnd) {
    auto it = Links().find(hWnd);
    return it == Links().end() ? nullptr : it->second.pWnd;
}

void SendDestroyOnce(HWND hWnd) {
    auto it = Links().find(hWnd);
    if (it == Links().end() || it->second.bDestroySent) {
        return;
    }
    // Marked before sending, since the handler may itself call DestroyWindow and come back here;
    // the nested call then returns at once. The iterator is not used after the send, because a
    // handler may attach or detach windows and so change the map.
    it->second.bDestroySent = true;
    it->second.pWnd->SendMessage(WM_DESTROY);
}

// Works in two passes. PostNcDestroy runs the objects' own code, which may change the map, so
// every dead entry is removed before the first object is told. By then Lookup no longer finds any
// of these handles either.
void ForgetGoneWindows() {
    std::vector<CWnd*> gone;
    for (auto it = Links().begin(); it != Links().end();) {
        if (!native::IsWindow(it->first)) {
            ForgetDrops(it->first);
            gone.push_back(it->second.pWnd);
            it = Links().erase(it);
        } else {
            ++it;
        }
    }
    for (CWnd* pWnd : gone) {
        WndAccess::Forget(pWnd);
    }
}

// Returns a snapshot of handles, in no particular order, so the caller can send messages without
// iterating the live map. A handle unbound in the meantime does no harm, as SendDestroyOnce looks
// each one up again.
std::vector<HWND> AttachedInside(HWND hWnd) {
    std::vector<HWND> inside;
    for (const auto& [hLinked, link] : Links()) {
        if (native::IsChild(hWnd, hLinked)) {
            inside.push_back(hLinked);
        }
    }
    return inside;
}

}  // namespace uiwin

CWnd* CWnd::FromHandlePermanent(HWND hWnd) {
    return uiwin::Lookup(hWnd);
}

// Keeps the pairing one to one: this method refuses an object that already has a window, and Bind
// refuses a window that already has an object. m_hWnd is set only after Bind succeeds, so a failed
// call leaves the object unchanged.
BOOL CWnd::Attach(HWND hWnd) {
    if (hWnd == nullptr || m_hWnd != nullptr) {
        return FALSE;
    }
    if (!uiwin::Bind(hWnd, this)) {
        return FALSE;
    }
    m_hWnd = hWnd;
    return TRUE;
}

// Leaves the window itself alive and hands its handle to the caller; the object can then be
// attached to another window.
HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    // A temporary object that only carries a handle must not unbind the window's owner.
    if (hWnd != nullptr && uiwin::Lookup(hWnd) == this) {
        uiwin::Unbind(hWnd);
    }
    m_hWnd = nullptr;
    return hWnd;
}

BOOL CWnd::DestroyWindow() {
    // The handle is kept in a local because a WM_DESTROY handler may detach the object, and the
    // steps below must still act on the same window.
    HWND hWnd = m_hWnd;
    if (hWnd == nullptr || !native::IsWindow(hWnd)) {
        return FALSE;
    }
    // This window's object first, then those inside it, while all of them still exist.
    uiwin::SendDestroyOnce(hWnd);
    for (HWND hInside : uiwin::AttachedInside(hWnd)) {
        uiwin::SendDestroyOnce(hInside);
    }
    native::Destroy(hWnd);
    // Checks every linked window, so the objects of child windows that went with this one are
    // released too. PostNcDestroy may have ended this object by the time the call returns, so no
    // member may be used after it.
    uiwin::ForgetGoneWindows();
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (m_hWnd == nullptr) {
        return 0;
    }
    // Goes through SetWindowText, so a null text clears the window's text instead of reaching the
    // system as null.
    if (message == WM_SETTEXT) {
        SetWindowText(reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    }
    // Messages of the class library's own (reflected ones) mean nothing to the system.
    if (message >= WM_REFLECT_BASE) {
        return 0;
    }
    return native::CallDefault(m_hWnd, message, wParam, lParam);
}

// Null means either that there is no parent or that the parent has no attached object; no
// temporary object is made for it.
CWnd* CWnd::GetParent() const {
    return m_hWnd != nullptr ? uiwin::Lookup(static_cast<HWND>(native::Parent(m_hWnd))) : nullptr;
}

int CWnd::GetDlgCtrlID() const {
    return m_hWnd != nullptr ? native::ControlId(m_hWnd) : 0;
}

void CWnd::SetDlgCtrlID(int nID) {
    if (m_hWnd != nullptr) {
        native::SetControlId(m_hWnd, nID);
    }
}

void CWnd::SetWindowText(LPCSTR lpszString) {
    if (m_hWnd != nullptr) {
        native::SetText(m_hWnd, lpszString != nullptr ? lpszString : "");
    }
}

// Copies at most nMaxCount - 1 bytes and always terminates them: with a count of 5 and a text of 9
// bytes, 4 are copied, the zero goes to index 4 and 4 is returned. Without a window a usable
// buffer still becomes an empty string.
int CWnd::GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const {
    if (lpszStringBuf == nullptr || nMaxCount <= 0) {
        return 0;
    }
    lpszStringBuf[0] = '\0';
    if (m_hWnd == nullptr) {
        return 0;
    }
    const std::string text = native::Text(m_hWnd);
    const int nCopy = std::min<int>(static_cast<int>(text.size()), nMaxCount - 1);
    std::memcpy(lpszStringBuf, text.data(), static_cast<size_t>(nCopy));
    lpszStringBuf[nCopy] = '\0';
    return nCopy;
}

// Counts bytes without the terminator, so a buffer for GetWindowText needs one more than this.
int CWnd::GetWindowTextLength() const {
    return m_hWnd != nullptr ? static_cast<int>(native::Text(m_hWnd).size()) : 0;
}

// Without a window the result is an empty rectangle at the origin, not the caller's old values.
// lpRect must not be null.
void CWnd::GetClientRect(LPRECT lpRect) const {
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr) {
        const native::Rect r = native::ClientRect(m_hWnd);
        *lpRect = RECT{r.left, r.top, r.right, r.bottom};
    }
}

void CWnd::GetWindowRect(LPRECT lpRect) const {
    *lpRect = RECT{0, 0, 0, 0};
    if (m_hWnd != nullptr) {
        const native::Rect r = native::WindowRect(m_hWnd);
        *lpRect = RECT{r.left, r.top, r.right, r.bottom};
    }
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint) {
    if (m_hWnd != nullptr) {
        // The native side takes edges, not sizes: x 10, y 20, width 100 and height 50 become {10,
        // 20, 110, 70}.
        native::Move(m_hWnd, native::Rect{x, y, x + nWidth, y + nHeight}, bRepaint != FALSE);
    }
}

// Only zero (SW_HIDE) hides; every other command simply shows the window, so the minimizing and
// maximizing ones are not told apart.
BOOL CWnd::ShowWindow(int nCmdShow) {
    return m_hWnd != nullptr && native::Show(m_hWnd, nCmdShow != 0);
}

BOOL CWnd::IsWindowVisible() const {
    return m_hWnd != nullptr && native::IsVisible(m_hWnd);
}

DWORD CWnd::GetStyle() const {
    if (m_hWnd == nullptr) {
        return 0;
    }
    return native::Style(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL bEnable) {
    return m_hWnd != nullptr && native::Enable(m_hWnd, bEnable != FALSE);
}

// Answers with the object of the window that the native call returns. Null can also mean that this
// window has no object, so it is not proof of failure.
CWnd* CWnd::SetFocus() {
    if (m_hWnd == nullptr) {
        return nullptr;
    }
    return uiwin::Lookup(static_cast<HWND>(native::SetFocus(m_hWnd)));
}

BOOL CWnd::SetForegroundWindow() {
    return m_hWnd != nullptr && native::SetForeground(m_hWnd);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) {
    if (m_hWnd == nullptr) {
        return;
    }
    // A null rectangle is passed on as null rather than turned into an empty one, which would name
    // no area at all.
    if (lpRect == nullptr) {
        native::Invalidate(m_hWnd, nullptr, bErase != FALSE);
        return;
    }
    const native::Rect rect{lpRect->left, lpRect->top, lpRect->right, lpRect->bottom};
    native::Invalidate(m_hWnd, &rect, bErase != FALSE);
}

void CWnd::UpdateWindow() {
    if (m_hWnd != nullptr) {
        native::Update(m_hWnd);
    }
}

// An attached window's object is called directly, without a trip through the native side. Other
// existing windows get the message natively, and a null or vanished handle yields 0.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* pWnd = CWnd::FromHandlePermanent(hWnd)) {
        return pWnd->SendMessage(message, wParam, lParam);
    }
    if (hWnd == nullptr || !native::IsWindow(hWnd)) {
        return 0;
    }
    return native::Send(hWnd, message, wParam, lParam);
}

HWND GetDlgItem(HWND hDlg, int nID) {
    return hDlg != nullptr ? static_cast<HWND>(native::DialogItem(hDlg, nID)) : nullptr;
}

BOOL IsWindow(HWND hWnd) {
    return native::IsWindow(hWnd);
}

UINT AfxGetWindowDpi(HWND hWnd) {
    return native::WindowDpi(hWnd);
}

// Scales a length given for 96 dpi, rounding to the nearest with halves away from zero. At 120
// dpi, 10 gives 1200, plus 48 is 1248, and 1248 / 96 is 13; -10 gives -13 in the same way. Without
// the sign-dependent 48, division's truncation toward zero would treat the two signs differently.
// The product is formed in 64 bits so that it cannot overflow an int.
int AfxScaleToWindow(HWND hWnd, int nAt96) {
    const auto nScaled = static_cast<int64_t>(nAt96) * AfxGetWindowDpi(hWnd);
    return static_cast<int>((nScaled + (nScaled >= 0 ? 48 : -48)) / 96);
}
