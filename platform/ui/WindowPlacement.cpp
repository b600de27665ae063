/*
 * Moves a saved frame to where the user can grab it. It picks the work area that the frame
 * overlaps most, shrinks the frame to that area's size, and shifts it only if no area shows enough
 * of its title bar.
 */
#include "platform/ui/WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {

// The band along a frame's top taken for its title bar, and how much of it must show.
constexpr int kTitleBand = 24;
constexpr int kGrip = 64;

// Both extents are tested because rectangles apart in both directions give two negative numbers,
// whose product would look like an overlap.
int64_t Overlap(const RECT& a, const RECT& b) {
    const int64_t cx = int64_t{std::min(a.right, b.right)} - std::max(a.left, b.left);
    const int64_t cy = int64_t{std::min(a.bottom, b.bottom)} - std::max(a.top, b.top);
    return cx > 0 && cy > 0 ? cx * cy : 0;
}

bool TitleBarReachable(const RECT& rcFrame, std::span<const RECT> workAreas) {
    const int64_t nWidth = int64_t{rcFrame.right} - rcFrame.left;
    const RECT band{rcFrame.left, rcFrame.top, rcFrame.right, rcFrame.top + kTitleBand};
    return std::any_of(workAreas.begin(), workAreas.end(), [&](const RECT& area) {
        // The band must lie within one area from top to bottom, with 64 pixels of its width
        // showing, or all of a narrower frame: 64 * 24 = 1536 square pixels, but 40 * 24 = 960 for
        // a frame 40 wide.
        return band.top >= area.top && band.bottom <= area.bottom &&
               Overlap(band, area) >= std::min<int64_t>(kGrip, nWidth) * kTitleBand;
    });
}

}  // namespace

RECT BringOntoScreens(const RECT& rcFrame, std::span<const RECT> workAreas) {
    if (workAreas.empty()) {
        return rcFrame;
    }
    const RECT* pBest = &workAreas.front();
    int64_t nBest = 0;
    for (const RECT& area : workAreas) {
        if (const int64_t nOverlap = Overlap(rcFrame, area); nOverlap > nBest) {
            nBest = nOverlap;
            pBest = &area;
        }
    }
    const RECT& area = *pBest;
    RECT rc = rcFrame;
    // Larger than its screen (one of a former, larger desktop): no bigger than the screen.
    const int cx = std::min(rc.right - rc.left, area.right - area.left);
    const int cy = std::min(rc.bottom - rc.top, area.bottom - area.top);
    rc.right = rc.left + cx;
    rc.bottom = rc.top + cy;
    if (!TitleBarReachable(rc, workAreas)) {
        // cx is at most the area's width, so the upper bound never falls below the lower, as
        // std::clamp requires. In an area from 0 to 1920, a frame 800 wide at 3000 moves to 1120.
        rc.left = std::clamp(rc.left, area.left, area.right - cx);
        rc.top = std::clamp(rc.top, area.top, area.bottom - cy);
        rc.right = rc.left + cx;
        rc.bottom = rc.top + cy;
    }
    return rc;
}
