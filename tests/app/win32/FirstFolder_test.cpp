// Where Browse starts on Windows: the first time of all (no log listed, browsed to or opened
// before) in the user's Documents folder, as the shell names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>

#include "app/LogViewApp.h"
#include "app/LogViewDialog.h"
#include "platform/ui/ResourceModule.h"
#include "platform/ui/WinApp.h"
#include "res/Resource.h"
#include "res/Resources.h"
#include "tests/app/win32/WinDriver.h"

namespace {

// Runs the program's dialog in this process, driven by a timed callback queued before
// InitInstance. Once the window is visible, the callback clicks IDOK, polls until the file dialog
// reports a folder, records it, cancels that dialog and clicks IDCANCEL on the main window. The
// recorded folder is compared with the Documents folder after InitInstance returns.
constexpr int kStepMs = 50;

// A folder's path as Windows compares it: any case, no separator at its end.
std::string Folded(std::string path) {
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) {
        path.pop_back();
    }
    std::transform(path.begin(), path.end(), path.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return path;
}

// Gives up after 200 retries of 50 ms, about 10 seconds, and runs then anyway, so a caller waiting
// on it still ends.
void WhenUp(std::function<bool()> ready, std::function<void()> then, int nTriesLeft = 200) {
    windriver::After(kStepMs, [ready, then, nTriesLeft] {
        if (ready() || nTriesLeft == 0) {
            then();
            return;
        }
        WhenUp(ready, then, nTriesLeft - 1);
    });
}

TEST(FirstFolderTest, FirstBrowseStartsInTheDocumentsFolder) {
    AfxSetResourceHandle(&QuarnelResources());
    const std::string documents = windriver::DocumentsFolder();
    ASSERT_FALSE(documents.empty());
    theApp.m_arguments = {};
    std::string started;
    std::function<void()> start = [&] {
        auto* pDialog = dynamic_cast<CLogViewDialog*>(AfxGetMainWnd());
        if (pDialog == nullptr || pDialog->m_hWnd == nullptr || !pDialog->IsWindowVisible()) {
            windriver::After(kStepMs, start);
            return;
        }
        CLogViewDialog& dialog = *pDialog;
        bool bDone = false;
        // Queued before the click, so polling is already pending if the click itself blocks on the
        // file dialog.
        WhenUp([&] { return !windriver::FileDialogFolder(dialog.m_hWnd).empty(); },
               [&] {
                   started = windriver::FileDialogFolder(dialog.m_hWnd);
                   windriver::CancelOwnedBox(dialog.m_hWnd, IDCANCEL);
                   bDone = true;
               });
        windriver::ClickButton(dialog.GetDlgItem(IDOK));
        // The queued callbacks refer to this frame's bDone, so it must not return before they
        // finish.
        while (!bDone) {
            windriver::Pump();
        }
        windriver::ClickButton(dialog.GetDlgItem(IDCANCEL));
    };
    windriver::After(kStepMs, start);
    EXPECT_FALSE(theApp.InitInstance());
    EXPECT_EQ(Folded(started), Folded(documents));
}

}  // namespace
