// The colours of rows that stand out (RowShade), the same on every backend. A shaded row's
// background is a quiet tint that black text reads well on; a band of a stronger tone at the
// row's left edge marks it too, so that a selected row, painted in the selection's colours,
// still shows its shade. The legend under the rows uses the same colours.
// Colours are 0x00BBGGRR, as a COLORREF; plain C++, for both sides of the Windows seam.
#pragma once

#include <cstdint>

#include "platform/ui/RowSource.h"

// The width of the band at a shaded row's left edge, in pixels.
constexpr int kShadeEdgeWidth = 3;

constexpr uint32_t ShadeRgb(unsigned r, unsigned g, unsigned b) {
    return r | (g << 8) | (b << 16);
}

// The row's background; None has none of its own (the list's).
constexpr uint32_t ShadeBackground(RowShade shade) {
    switch (shade) {
        case RowShade::Problem:
            return ShadeRgb(0xFF, 0xDC, 0xD6);  // a pale rose
        case RowShade::Flagged:
            return ShadeRgb(0xFF, 0xF0, 0xB8);  // a pale amber
        case RowShade::None:
            break;
    }
    return ShadeRgb(0xFF, 0xFF, 0xFF);
}

// The band at the row's left edge and the legend's swatch frame.
constexpr uint32_t ShadeEdge(RowShade shade) {
    switch (shade) {
        case RowShade::Problem:
            return ShadeRgb(0xC6, 0x28, 0x28);
        case RowShade::Flagged:
            return ShadeRgb(0xC8, 0x8A, 0x00);
        case RowShade::None:
            break;
    }
    return ShadeRgb(0x80, 0x80, 0x80);
}

// Black text on the tint: the text colour of a shaded row that is not selected.
constexpr uint32_t kShadeText = ShadeRgb(0, 0, 0);
