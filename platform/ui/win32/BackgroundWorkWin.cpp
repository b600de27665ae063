// Work beside the window on Windows: the wait runs the thread's messages, the panel is a
// native window over the place, the commands that wait are disabled natively.
#include <vector>

#include "platform/ui/BackgroundWorkBackend.h"
#include "platform/ui/win32/Native.h"

namespace {

class ProgressPanel final : public workpanel::Panel {
public:
    ProgressPanel(HWND hPlace, LPCSTR pszWhat) {
        native::SetBusyCursor(true);
        if (hPlace != nullptr && native::IsWindow(hPlace)) {
            m_hPanel = native::CreateProgressPanel(hPlace, pszWhat);
        }
    }
    ~ProgressPanel() override {
        if (m_hPanel != nullptr) {
            native::Destroy(m_hPanel);
        }
        native::SetBusyCursor(false);
    }
    ProgressPanel(const ProgressPanel&) = delete;
    ProgressPanel& operator=(const ProgressPanel&) = delete;

    void Update(int nPermille) override {
        if (m_hPanel != nullptr) {
            native::SetProgress(m_hPanel, nPermille);
        }
    }

private:
    native::Window m_hPanel = nullptr;
};

}  // namespace

namespace workpanel {

void PumpUntil(int nLookMs, const std::function<bool()>& done) {
    while (!done()) {
        if (!native::PumpOnce(nLookMs)) {
            return;  // the program is asked to quit
        }
    }
}

void Wake() {
    native::WakePump();
}

std::unique_ptr<Panel> ShowPanel(HWND hPlace, LPCSTR pszWhat) {
    return std::make_unique<ProgressPanel>(hPlace, pszWhat);
}

struct CommandsWait::Disabled {
    HWND hPlace;
    std::vector<native::Window> windows;
};

CommandsWait::CommandsWait(HWND hPlace, int nCancelId)
    : m_pDisabled(std::make_unique<Disabled>(Disabled{hPlace, {}})) {
    if (hPlace != nullptr) {
        // A focused button that waits would leave no window with the focus, and Escape would
        // reach nobody: the work could not be cancelled. The place takes the keys first.
        const native::Window hFocus = native::Focus();
        const native::Window hDialog = native::Parent(hPlace);
        if (hFocus != nullptr && hFocus != hPlace && !native::IsChild(hPlace, hFocus) &&
            hDialog != nullptr && native::IsChild(hDialog, hFocus)) {
            native::SetFocus(hPlace);
        }
        m_pDisabled->windows = native::DisableCommands(hPlace, nCancelId);
    }
}

CommandsWait::~CommandsWait() {
    native::EnableAgain(m_pDisabled->windows, m_pDisabled->hPlace);
}

}  // namespace workpanel
