// What a backend gives to work beside the window (BackgroundWork.cpp holds the policy: one
// piece of work at a time, its worker thread, the wait, the cancel, the moment before the
// panel shows). Each backend implements these over its toolkit: qt/BackgroundWorkQt.cpp
// over Qt's event loop and widgets, win32/BackgroundWorkWin.cpp over the thread's message
// queue and native windows. All but Wake run on the window's thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/UiTypes.h"

namespace workpanel {

// Handles the window's events until done() gives true, asking it at least every nLookMs
// milliseconds and soon after a Wake; returns early, done() still false, when the program
// is asked to quit meanwhile.
void PumpUntil(int nLookMs, const std::function<bool()>& done);
// From any thread: a running PumpUntil asks its done() again without waiting for the look.
void Wake();

// What shows once the work has run a moment: a busy cursor and, when the place has a
// window, what the work does and its bar on a panel over the place's middle. Both go with
// the object.
class Panel {
public:
    virtual ~Panel() = default;
    // The share done in permille; below 0 the bar only moves, as it does at first.
    virtual void Update(int nPermille) = 0;
};
std::unique_ptr<Panel> ShowPanel(HWND hPlace, LPCSTR pszWhat);

// While work runs the window's commands wait: the enabled buttons of the place's window
// but nCancelId (which cancels), and the place's headings, whose clicks would sort. What it
// disabled is enabled again when the object goes.
class CommandsWait {
public:
    CommandsWait(HWND hPlace, int nCancelId);
    ~CommandsWait();
    CommandsWait(const CommandsWait&) = delete;
    CommandsWait& operator=(const CommandsWait&) = delete;

private:
    struct Disabled;  // the backend's own record
    std::unique_ptr<Disabled> m_pDisabled;
};

}  // namespace workpanel
