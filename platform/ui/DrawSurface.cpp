/*
 * Keeps the drawing state (pen, position and clip) with a stack of saved copies, and leaves the
 * output to the On... hooks. Selecting a pen or moving calls no hook; both reach the output with
 * the next line. RecordingSurface answers the hooks by appending each call to a list, and measures
 * text by fixed sizes.
 */
#include "platform/ui/DrawSurface.h"

#include <cstdlib>

int DrawSurface::Save() {
    m_saved.push_back(m_state);
    return static_cast<int>(m_saved.size());
}

BOOL DrawSurface::Restore(int nSavedDC) {
    const int nCount = static_cast<int>(m_saved.size());
    // A negative number counts back from the newest level: with 3 saved, -1 gives 3 and -3 gives
    // 1. Both 0 and -4 end up as 0 and are refused below.
    const int nIndex = nSavedDC < 0 ? nCount + nSavedDC + 1 : nSavedDC;
    if (nIndex < 1 || nIndex > nCount) {
        return FALSE;
    }
    // Compared before the state is overwritten, so that OnClip runs only when the clip really
    // differs. The edges are read only once both sides are known to have a clip.
    const bool bClipChanged =
        m_saved[nIndex - 1].clip.has_value() != m_state.clip.has_value() ||
        (m_state.clip && (m_state.clip->left != m_saved[nIndex - 1].clip->left ||
                          m_state.clip->top != m_saved[nIndex - 1].clip->top ||
                          m_state.clip->right != m_saved[nIndex - 1].clip->right ||
                          m_state.clip->bottom != m_saved[nIndex - 1].clip->bottom));
    m_state = m_saved[nIndex - 1];
    // The restored level goes along with all newer ones: restoring 2 of 3 leaves 1.
    m_saved.resize(nIndex - 1);
    if (bClipChanged) {
        OnClip(m_state.clip);
    }
    return TRUE;
}

void DrawSurface::SetClip(const RECT* pRect) {
    if (pRect != nullptr) {
        m_state.clip = *pRect;
    } else {
        m_state.clip.reset();
    }
    OnClip(m_state.clip);
}

DrawSurface::Pen DrawSurface::SelectPen(const Pen& pen) {
    const Pen previous = m_state.pen;
    m_state.pen = pen;
    return previous;
}

POINT DrawSurface::MoveTo(POINT pt) {
    const POINT previous = m_state.position;
    m_state.position = pt;
    return previous;
}

void DrawSurface::LineTo(POINT pt) {
    // The hook runs first, as the old position is the line's start.
    OnLine(m_state.position, pt, m_state.pen);
    m_state.position = pt;
}

void DrawSurface::FillRect(const RECT& rect, COLORREF crColor) {
    if (rect.left < rect.right && rect.top < rect.bottom) {
        OnFillRect(rect, crColor);
    }
}

void DrawSurface::DrawText(const std::string& text, const RECT& rect, UINT nFormat) {
    OnDrawText(text, rect, nFormat);
}

std::vector<POINT> LinePixels(POINT from, POINT to) {
    // Bresenham's walk from `from` toward `to`, stopping one step short of `to`.
    std::vector<POINT> pixels;
    const LONG dx = std::abs(to.x - from.x);
    // Kept negative so that one error term serves both axes. From (0,0) to (3,1), dx is 3, dy is
    // -1 and err starts at 2; the pixels are (0,0), (1,0) and (2,1). Equal points give none.
    const LONG dy = -std::abs(to.y - from.y);
    const LONG sx = from.x < to.x ? 1 : -1;
    const LONG sy = from.y < to.y ? 1 : -1;
    LONG err = dx + dy;
    POINT p = from;
    while (p.x != to.x || p.y != to.y) {
        pixels.push_back(p);
        // Both tests use the value from before either update, so one pass may step in x and y
        // together.
        const LONG e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
    return pixels;
}

void RecordingSurface::OnClip(const std::optional<RECT>& clip) {
    // No clip is recorded as an all-zero rectangle.
    m_calls.push_back(Call{Kind::Clip, clip.value_or(RECT{0, 0, 0, 0}), {0, 0}, {0, 0}, 0, {}, 0});
}

void RecordingSurface::OnLine(POINT from, POINT to, const Pen& pen) {
    m_calls.push_back(Call{Kind::Line, RECT{0, 0, 0, 0}, from, to, pen.crColor, {}, 0});
}

void RecordingSurface::OnFillRect(const RECT& rect, COLORREF crColor) {
    m_calls.push_back(Call{Kind::Fill, rect, {0, 0}, {0, 0}, crColor, {}, 0});
}

SIZE RecordingSurface::OnTextExtent(const std::string& text) {
    // The width counts bytes, not characters, so a UTF-8 character of three bytes is three units
    // wide.
    return SIZE{kByteWidth * static_cast<LONG>(text.size()), kLineHeight};
}

void RecordingSurface::OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) {
    m_calls.push_back(Call{Kind::Text, rect, {0, 0}, {0, 0}, 0, text, nFormat});
}
