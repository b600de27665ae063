/*
 * Measures the contrast of two colours from their linearised channels and, where it falls short of
 * a wanted ratio, shifts one toward black or white. The direction is settled first, then evenly
 * spaced blends are tried in order, so the result is the first blend that passes rather than an
 * exact solution.
 */
#include "listview/Contrast.h"

#include <cmath>

namespace {

double LinearChannel(BYTE nChannel) {
    const double c = nChannel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

BYTE MixChannel(BYTE nFrom, BYTE nTo, int nStep, int nSteps) {
    // Multiplies before dividing, as nStep / nSteps alone would be 0 in integers: 200 toward 0 at
    // step 1 of 64 gives 200 - 3 = 197.
    return static_cast<BYTE>(nFrom + (static_cast<int>(nTo) - nFrom) * nStep / nSteps);
}

COLORREF Mix(COLORREF crFrom, COLORREF crTo, int nStep, int nSteps) {
    return RGB(MixChannel(GetRValue(crFrom), GetRValue(crTo), nStep, nSteps),
               MixChannel(GetGValue(crFrom), GetGValue(crTo), nStep, nSteps),
               MixChannel(GetBValue(crFrom), GetBValue(crTo), nStep, nSteps));
}

}  // namespace

double RelativeLuminance(COLORREF crColor) {
    return 0.2126 * LinearChannel(GetRValue(crColor)) + 0.7152 * LinearChannel(GetGValue(crColor)) +
           0.0722 * LinearChannel(GetBValue(crColor));
}

double ContrastRatio(COLORREF crA, COLORREF crB) {
    const double a = RelativeLuminance(crA);
    const double b = RelativeLuminance(crB);
    return a > b ? (a + 0.05) / (b + 0.05) : (b + 0.05) / (a + 0.05);
}

COLORREF ContrastingColor(COLORREF crColor, COLORREF crBackground, double dRatio) {
    if (ContrastRatio(crColor, crBackground) >= dRatio) {
        return crColor;
    }
    constexpr COLORREF kBlack = RGB(0, 0, 0);
    constexpr COLORREF kWhite = RGB(255, 255, 255);
    // Equal luminance counts as the darker side: black on black first considers black, finds a
    // ratio of 1 and turns to white. For a dRatio of 4.5 the loop then stops at step 30, a grey of
    // 119.
    const bool bDarkerSide = RelativeLuminance(crColor) <= RelativeLuminance(crBackground);
    const COLORREF crOwnSide = bDarkerSide ? kBlack : kWhite;
    const COLORREF crOtherSide = bDarkerSide ? kWhite : kBlack;
    COLORREF crTarget = crOwnSide;
    if (ContrastRatio(crOwnSide, crBackground) < dRatio) {
        crTarget = ContrastRatio(crOtherSide, crBackground) >= dRatio ||
                           ContrastRatio(crOtherSide, crBackground) >
                               ContrastRatio(crOwnSide, crBackground)
                       ? crOtherSide
                       : crOwnSide;
    }
    // The first step toward the extreme that is far enough; a colour on the wrong side
    // passes the background's own luminance on the way.
    constexpr int kSteps = 64;
    // Step 64 would be crTarget itself, which the last return gives whether or not it reaches
    // dRatio.
    for (int nStep = 1; nStep < kSteps; ++nStep) {
        const COLORREF crMixed = Mix(crColor, crTarget, nStep, kSteps);
        if (ContrastRatio(crMixed, crBackground) >= dRatio) {
            return crMixed;
        }
    }
    return crTarget;
}
