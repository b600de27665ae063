// A window put back where it stood is one the user can reach: its title bar on a screen.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/WindowPlacement.h"

namespace {

// One frame, the screens' areas and the frame expected back. As usual for a RECT, right and bottom
// lie just past the last pixel, so {5000, 100, 5800, 700} is 800 wide and, pushed against kLeft's
// right edge, starts at 1920 - 800 = 1120 with its top kept.
struct PlaceCase {
    const char* pszName;
    RECT rcFrame;
    std::vector<RECT> areas;
    RECT rcExpected;
};

// RECT is a plain Win32 struct without operator==, so the edges are compared one by one.
bool Same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Two screens side by side, the right one lower and with a panel at its top.
const RECT kLeft{0, 0, 1920, 1040};
// Starts 200 below kLeft's top, so a title bar at x 2000, y 150 is on neither area; the panel case
// depends on that gap.
const RECT kRight{1920, 200, 3200, 1024};

// The two cases off to the left bracket how much must show: 100 pixels of width are enough to
// stay, 10 are not.
TEST(BringOntoScreens, KeepsAReachableWindowAndBringsBackOneThatIsNot) {
    const PlaceCase cases[] = {
        {"inside a screen", {100, 80, 900, 680}, {kLeft}, {100, 80, 900, 680}},
        {"no screens known", {-5000, -5000, -4000, -4000}, {}, {-5000, -5000, -4000, -4000}},
        {"far right of every screen", {5000, 100, 5800, 700}, {kLeft}, {1120, 100, 1920, 700}},
        {"above every screen", {100, -900, 900, -300}, {kLeft}, {100, 0, 900, 600}},
        {"title bar above the top", {100, -10, 900, 590}, {kLeft}, {100, 0, 900, 600}},
        {"below every screen", {100, 3000, 900, 3600}, {kLeft}, {100, 440, 900, 1040}},
        {"most of it off to the left, title bar grip showing",
         {-700, 100, 100, 700},
         {kLeft},
         {-700, 100, 100, 700}},
        {"a sliver showing on the left", {-790, 100, 10, 700}, {kLeft}, {0, 100, 800, 700}},
        {"larger than the screen", {-100, -100, 2500, 1500}, {kLeft}, {0, 0, 1920, 1040}},
        {"on the second screen", {2000, 300, 2800, 900}, {kLeft, kRight}, {2000, 300, 2800, 900}},
        {"a screen that is gone", {2000, 300, 2800, 900}, {kLeft}, {1120, 300, 1920, 900}},
        {"title bar in the second screen's panel",
         {2000, 150, 2800, 750},
         {kLeft, kRight},
         {2000, 200, 2800, 800}},
        {"spanning both, title bar on the left one",
         {1500, 100, 2300, 700},
         {kLeft, kRight},
         {1500, 100, 2300, 700}},
    };
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        const RECT rc = BringOntoScreens(c.rcFrame, c.areas);
        EXPECT_TRUE(Same(rc, c.rcExpected))
            << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
    }
}

}  // namespace
