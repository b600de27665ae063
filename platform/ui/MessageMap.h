// Message maps: a static table per class that binds messages to member handlers, with a
// link to the base class's table. Every entry macro names a handler by member pointer and
// goes through a thunk that calls it with the exact parameter list of its message, so a
// handler of the wrong shape does not compile. Nothing here expands to nothing.
//
//   class CMyWnd : public CWnd {
//       ...
//   protected:
//       void OnDestroy();
//       void OnColumnClick(NMHDR* pNotify, LRESULT* pResult);
//       DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_DESTROY()
//       ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
//   END_MESSAGE_MAP()
#pragma once

#include <type_traits>

#include "platform/ui/Messages.h"
#include "platform/ui/Object.h"

// Runs the handler of one entry; TRUE when the message counts as handled. The target is
// the window object, or (command entries only) the application object.
using MessageThunk = BOOL (*)(CObject* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult);

struct MessageMapEntry {
    UINT nMessage;  // 0 ends the table
    UINT nCode;     // notification or command code for WM_NOTIFY and WM_COMMAND entries
    UINT nID;       // control identifier for WM_NOTIFY and WM_COMMAND entries
    BOOL bAnyID;    // TRUE: any control identifier (reflected entries)
    MessageThunk pfnThunk;
};

struct MessageMap {
    const MessageMap* (*pfnGetBaseMap)();  // nullptr at the root (CWnd)
    const MessageMapEntry* lpEntries;
};

namespace msgmap {

template <class T, auto F>
BOOL VoidThunk(CObject* pTarget, WPARAM, LPARAM, LRESULT* pResult) {
    static_assert(std::is_same_v<std::invoke_result_t<decltype(F), T&>, void>,
                  "handler must be void ()");
    (static_cast<T*>(pTarget)->*F)();
    *pResult = 0;
    return TRUE;
}

template <class T, auto F>
BOOL SysCommandThunk(CObject* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    static_assert(std::is_same_v<std::invoke_result_t<decltype(F), T&, UINT, LPARAM>, void>,
                  "handler must be void (UINT, LPARAM)");
    (static_cast<T*>(pTarget)->*F)(static_cast<UINT>(wParam), lParam);
    *pResult = 0;
    return TRUE;
}

template <class T, auto F>
BOOL QueryDragIconThunk(CObject* pTarget, WPARAM, LPARAM, LRESULT* pResult) {
    static_assert(std::is_same_v<std::invoke_result_t<decltype(F), T&>, HCURSOR>,
                  "handler must be HCURSOR ()");
    *pResult = reinterpret_cast<LRESULT>((static_cast<T*>(pTarget)->*F)());
    return TRUE;
}

template <class T, auto F>
BOOL NotifyThunk(CObject* pTarget, WPARAM, LPARAM lParam, LRESULT* pResult) {
    static_assert(std::is_same_v<std::invoke_result_t<decltype(F), T&, NMHDR*, LRESULT*>, void>,
                  "handler must be void (NMHDR*, LRESULT*)");
    (static_cast<T*>(pTarget)->*F)(reinterpret_cast<NMHDR*>(lParam), pResult);
    return TRUE;
}

template <class T, auto F>
BOOL MessageThunkOf(CObject* pTarget, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
    static_assert(std::is_same_v<std::invoke_result_t<decltype(F), T&, WPARAM, LPARAM>, LRESULT>,
                  "handler must be LRESULT (WPARAM, LPARAM)");
    *pResult = (static_cast<T*>(pTarget)->*F)(wParam, lParam);
    return TRUE;
}

}  // namespace msgmap

#define DECLARE_MESSAGE_MAP()                     \
protected:                                        \
    static const MessageMap* GetThisMessageMap(); \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)          \
    const MessageMap* theClass::GetMessageMap() const { \
        return GetThisMessageMap();                     \
    }                                                   \
    const MessageMap* theClass::GetThisMessageMap() {   \
        using ThisClass [[maybe_unused]] = theClass;    \
        using TheBaseClass = baseClass;                 \
        static const MessageMapEntry entries[] = {
#define END_MESSAGE_MAP()                                                      \
    { 0, 0, 0, FALSE, nullptr }                                                \
    }                                                                          \
    ;                                                                          \
    static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
    return &map;                                                               \
    }

#define ON_WM_DESTROY() \
    {WM_DESTROY, 0, 0, FALSE, &msgmap::VoidThunk<ThisClass, &ThisClass::OnDestroy>},
#define ON_WM_PAINT() {WM_PAINT, 0, 0, FALSE, &msgmap::VoidThunk<ThisClass, &ThisClass::OnPaint>},
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, FALSE, &msgmap::SysCommandThunk<ThisClass, &ThisClass::OnSysCommand>},
#define ON_WM_QUERYDRAGICON()       \
    {WM_QUERYDRAGICON, 0, 0, FALSE, \
     &msgmap::QueryDragIconThunk<ThisClass, &ThisClass::OnQueryDragIcon>},
// WM_COMMAND from control or menu item `id` with notification code `code`.
#define ON_COMMAND(id, memberFn)                  \
    {WM_COMMAND, 0, static_cast<UINT>(id), FALSE, \
     &msgmap::VoidThunk<ThisClass, &ThisClass::memberFn>},
#define ON_BN_CLICKED(id, memberFn)                        \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), FALSE, \
     &msgmap::VoidThunk<ThisClass, &ThisClass::memberFn>},
// WM_NOTIFY with `code` from child control `id`, seen by the parent.
#define ON_NOTIFY(code, id, memberFn)                                  \
    {WM_NOTIFY, static_cast<UINT>(code), static_cast<UINT>(id), FALSE, \
     &msgmap::NotifyThunk<ThisClass, &ThisClass::memberFn>},
// WM_NOTIFY with `code` that this control sent to its parent, handed back to it. The
// notification counts as handled: the parent's own map never sees it.
#define ON_NOTIFY_REFLECT(code, memberFn)                           \
    {WM_REFLECT_BASE + WM_NOTIFY, static_cast<UINT>(code), 0, TRUE, \
     &msgmap::NotifyThunk<ThisClass, &ThisClass::memberFn>},
// Any other message, handled as LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFn)         \
    {static_cast<UINT>(message), 0, 0, FALSE, \
     &msgmap::MessageThunkOf<ThisClass, &ThisClass::memberFn>},
