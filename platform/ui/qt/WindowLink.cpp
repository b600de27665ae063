/*
 * Keeps one table for the process, from each bound widget to its CWnd, through which messages find
 * their object. A binding ends either by Unbind, which hands the object back, or by the widget's
 * deletion, which clears the object's handle and calls PostNcDestroy. The table has no lock, so it
 * belongs to the widgets' thread.
 */
#include "platform/ui/qt/WindowLink.h"

#include <QMetaObject>
#include <QVariant>
#include <QWidget>
#include <unordered_map>

#include "platform/ui/Wnd.h"

// Reaches the parts of CWnd that only the link may touch.
struct WndAccess {
    // PostNcDestroy comes last because an override may delete the object.
    static void Forget(CWnd* pWnd) {
        pWnd->m_hWnd = nullptr;
        pWnd->PostNcDestroy();
    }
};

namespace uiqt {
namespace {

struct Link {
    CWnd* pWnd;
    QMetaObject::Connection onDestroyed;
    bool bDestroySent;
};

std::unordered_map<const QWidget*, Link>& Links() {
    static std::unordered_map<const QWidget*, Link> links;
    return links;
}

constexpr const char* kCtrlIdProperty = "quarnelCtrlId";
constexpr const char* kStyleProperty = "quarnelStyle";

}  // namespace

void SetCtrlId(QWidget* pWidget, int nID) {
    pWidget->setProperty(kCtrlIdProperty, nID);
}

int GetCtrlId(const QWidget* pWidget) {
    return pWidget->property(kCtrlIdProperty).toInt();
}

void SetWindowStyle(QWidget* pWidget, DWORD dwStyle) {
    pWidget->setProperty(kStyleProperty, static_cast<qulonglong>(dwStyle));
}

DWORD GetWindowStyle(const QWidget* pWidget) {
    return static_cast<DWORD>(pWidget->property(kStyleProperty).toULongLong());
}

// Tells an identifier of 0 from none at all; GetCtrlId gives 0 for both.
bool HasCtrlId(const QWidget* pWidget) {
    return pWidget->property(kCtrlIdProperty).isValid();
}

BOOL Bind(QWidget* pWidget, CWnd* pWnd) {
    if (pWidget == nullptr || pWnd == nullptr || Links().count(pWidget) != 0) {
        return FALSE;
    }
    // A widget that Qt deletes without DestroyWindow must not leave the object holding a
    // dangling handle.
    auto conn = QObject::connect(pWidget, &QObject::destroyed, [pWidget]() {
        auto it = Links().find(pWidget);
        if (it == Links().end()) {
            return;
        }
        CWnd* pOwner = it->second.pWnd;
        // Erased before the object is told, so that code run from PostNcDestroy no longer finds
        // the binding.
        Links().erase(it);
        WndAccess::Forget(pOwner);
    });
    Links().emplace(pWidget, Link{pWnd, conn, false});
    return TRUE;
}

CWnd* Unbind(QWidget* pWidget) {
    auto it = Links().find(pWidget);
    if (it == Links().end()) {
        return nullptr;
    }
    CWnd* pWnd = it->second.pWnd;
    // Without this, deleting the widget later would still run the handler.
    QObject::disconnect(it->second.onDestroyed);
    Links().erase(it);
    return pWnd;
}

CWnd* Lookup(const QWidget* pWidget) {
    auto it = Links().find(pWidget);
    return it == Links().end() ? nullptr : it->second.pWnd;
}

void SendDestroyOnce(QWidget* pWidget) {
    auto it = Links().find(pWidget);
    if (it == Links().end() || it->second.bDestroySent) {
        return;
    }
    // Set before sending, so a handler that leads back here does not get WM_DESTROY again.
    it->second.bDestroySent = true;
    it->second.pWnd->SendMessage(WM_DESTROY);
}

LRESULT SendToObject(QWidget* pWidget, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* pWnd = Lookup(pWidget);
    return pWnd != nullptr ? pWnd->SendMessage(message, wParam, lParam) : 0;
}

// A control without a parent looks up null, which Bind never stores, and so takes the reflected
// path.
LRESULT SendToParent(QWidget* pControl, UINT message, WPARAM wParam, LPARAM lParam) {
    QWidget* pParent = pControl->parentWidget();
    if (CWnd* pParentWnd = Lookup(pParent)) {
        return pParentWnd->SendMessage(message, wParam, lParam);
    }
    LRESULT result = 0;
    if (CWnd* pWnd = Lookup(pControl)) {
        pWnd->SendChildNotify(message, wParam, lParam, &result);
    }
    return result;
}

}  // namespace uiqt
