// How far apart two colours look, as the luminance contrast ratio of WCAG 2 measures it,
// and the nearest colour that stands out from a background by a given ratio. The sort
// mark's edges go through it so that they show on any palette.
#pragma once

#include "platform/ui/UiTypes.h"

// Relative luminance of an sRGB colour: 0 for black, 1 for white.
double RelativeLuminance(COLORREF crColor);

// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(COLORREF crA, COLORREF crB);

// crColor itself when it stands out from crBackground by dRatio; else the colour nearest
// to it on its way to black or white (whichever reaches the ratio, its own side first)
// that does, or that extreme when neither reaches it.
COLORREF ContrastingColor(COLORREF crColor, COLORREF crBackground, double dRatio);
