// CWnd: an object attached to a window (behind the HWND handle: a QWidget on Linux, the
// system's own window on Windows). Messages for the window pass through the object's
// WindowProc and its message map.
//
// Declaring a message map: put DECLARE_MESSAGE_MAP() last in the class and
// BEGIN_MESSAGE_MAP(CClass, CBase) ... END_MESSAGE_MAP() in the source (MessageMap.h
// shows an example). Handlers are ordinary member functions; each entry macro checks the
// handler's parameter list at compile time. A message that no map handles goes to
// DefWindowProc, which leaves the window's own behaviour (its widget's on Linux, its
// window class's on Windows) in place.
//
// Attaching: SubclassWindow(hWnd) binds an existing window to this object and then runs
// the virtual PreSubclassWindow, in which a control attaches its own child windows (the
// list attaches its header there). Attach(hWnd) binds without that call. A window has at
// most one object; both fail, doing nothing, on a null handle or a window that already
// has one. A dialog that makes its own window binds it with Attach and later ends it with
// DestroyWindow.
//
// Destruction: DestroyWindow sends WM_DESTROY to this window and then to every attached
// window inside it, while all of them and their contents still exist, then deletes the
// window and detaches the objects (PostNcDestroy runs last). A window destroyed another
// way gets its WM_DESTROY too on Windows, from the system; on Linux only a widget of the
// class library's own kinds (list, header) sends it itself as Qt deletes it. The
// object's destructor never deletes a window: it only detaches, so an embedded object
// (the list's header) can go before the window that owns it.
//
// Notifications: a control sends WM_NOTIFY and WM_DRAWITEM to its parent's object; the
// parent first offers them back to the control (OnChildNotify, reflection) and handles
// them itself only when the control did not. When the parent window has no object, the
// control is offered its own notification directly.
#pragma once

#include "platform/ui/MessageMap.h"
#include "platform/ui/Object.h"

#ifndef _WIN32
class QWidget;
#endif

class CWnd : public CObject {
public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object attached to hWnd, or nullptr.
    static CWnd* FromHandlePermanent(HWND hWnd);

    BOOL Attach(HWND hWnd);
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    HWND UnsubclassWindow();
    BOOL DestroyWindow();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    CWnd* GetParent() const;
    int GetDlgCtrlID() const;
    void SetDlgCtrlID(int nID);
    HWND GetDlgItem(int nID) const;

    void SetWindowText(LPCSTR lpszString);
    // Copies at most nMaxCount - 1 bytes and a terminating zero; gives the bytes copied.
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const;
    int GetWindowTextLength() const;

    void GetClientRect(LPRECT lpRect) const;
    void GetWindowRect(LPRECT lpRect) const;
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
    BOOL ShowWindow(int nCmdShow);
    BOOL IsWindowVisible() const;
    // The style the window was made with (for a list, its LVS_ bits among them).
    DWORD GetStyle() const;
    BOOL EnableWindow(BOOL bEnable = TRUE);
    // Gives this window the keyboard focus; the window that had it, when it is attached to
    // an object, else nullptr.
    CWnd* SetFocus();
    // Brings the window's top-level window to the front and makes it the active one.
    BOOL SetForegroundWindow();

    // A modal message box owned by this window, in its font, with an OK button and the
    // icon of nType (MB_ICON...); the caption is the application's title when none is
    // given. Gives IDOK.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK);

    void Invalidate(BOOL bErase = TRUE);
    // Marks the rectangle (the whole client area when lpRect is nullptr) for repainting.
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE);
    void UpdateWindow();

#ifndef _WIN32
    // On Linux: the widget behind the window, for platform/ui and tests; nullptr when
    // detached.
    QWidget* GetWidget() const;
#endif

    // Runs this control's handling of a notification it sent to its parent; TRUE when
    // the control handled it. Called by the parent's object (or directly when the
    // parent has none).
    BOOL SendChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

protected:
    virtual void PreSubclassWindow();
    virtual void PostNcDestroy();

    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // WM_COMMAND: offered to the sending control first, then to the map's ON_COMMAND and
    // ON_BN_CLICKED entries.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY: offered to the sending control first, then to the map's ON_NOTIFY entries.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // A notification this control sent to its parent; by default looks for the reflected
    // entries (ON_NOTIFY_REFLECT) of this object's map.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

    // The default handling of the message being handled now (DefWindowProc of it).
    LRESULT Default();

    // Base handlers that derived maps may chain to.
    void OnDestroy();
    void OnPaint();

    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

private:
    BOOL DispatchFromMap(UINT message, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam,
                         LRESULT* pResult);

    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current{0, 0, 0};

    friend struct WndAccess;
};

// The object-free forms that the class library offers beside CWnd.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
HWND GetDlgItem(HWND hDlg, int nID);
BOOL IsWindow(HWND hWnd);
// The dots per inch a window is drawn at, by which a length in pixels at 96 (100 %) is
// scaled: on Windows its monitor's, which changes as the window moves between monitors;
// always 96 with Qt, which lays out in pixels independent of the device and scales them.
UINT AfxGetWindowDpi(HWND hWnd);
// nAt96, a length in pixels at 96 dots per inch, at the window's scale.
int AfxScaleToWindow(HWND hWnd, int nAt96);
