// Posts back to a window's thread over Qt: a queued call onto the window's widget, which Qt
// runs between the thread's events and drops, queued or not, when the widget is deleted.
#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <mutex>

#include "platform/ui/WindowPost.h"
#include "platform/ui/qt/WidgetHandles.h"

// The widget is only ever touched on its own thread; a worker reads the pointer under the
// mutex, which the widget's destruction takes too, so no post can reach a widget half gone.
struct WindowPost::Link {
    // The widget's connection goes with the last post (Qt lets any thread end it), so that
    // a window posted to for every log it lists keeps none of them.
    ~Link() { QObject::disconnect(gone); }

    std::mutex mutex;
    QPointer<QWidget> pWidget;
    QMetaObject::Connection gone;
};

WindowPost WindowPost::For(CWnd& window) {
    WindowPost post;
    QWidget* pWidget = uiqt::ToWidget(window.GetSafeHwnd());
    if (pWidget == nullptr) {
        return post;
    }
    auto pLink = std::make_shared<Link>();
    pLink->pWidget = pWidget;
    // Runs on the widget's thread as it is destroyed, before its posted events are dropped.
    pLink->gone =
        QObject::connect(pWidget, &QObject::destroyed, [pWeak = std::weak_ptr<Link>(pLink)] {
            if (const auto p = pWeak.lock()) {
                const std::lock_guard<std::mutex> lock(p->mutex);
                p->pWidget.clear();
            }
        });
    post.m_pLink = std::move(pLink);
    return post;
}

void WindowPost::Post(std::function<void()> fn) const {
    if (!m_pLink || !fn) {
        return;
    }
    const std::lock_guard<std::mutex> lock(m_pLink->mutex);
    QWidget* pWidget = m_pLink->pWidget.data();
    if (pWidget == nullptr) {
        return;  // the window is gone: dropped without running
    }
    QMetaObject::invokeMethod(pWidget, std::move(fn), Qt::QueuedConnection);
}
