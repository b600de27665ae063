// The posts' contract on Qt: a turn of the thread's event loop.
#include <QCoreApplication>

#include "tests/ui/PostContract.h"

namespace wnd_contract {

void RunPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

}  // namespace wnd_contract
