// What stands behind an HDC: the state of a device context (current position, pen,
// clipping rectangle, saved states) over a surface that does the drawing. The program
// draws on a QPainter on Linux (qt/PainterSurface.h) and through GDI on Windows
// (win32/GdiSurface.h); tests draw on a RecordingSurface.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UiTypes.h"

// DrawText's format flags.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

class DrawSurface {
public:
    struct Pen {
        COLORREF crColor;
        int nWidth;
        const void* pOwner;  // the CPen selected, or nullptr for the stock black pen
    };

    DrawSurface() = default;
    virtual ~DrawSurface() = default;
    DrawSurface(const DrawSurface&) = delete;
    DrawSurface& operator=(const DrawSurface&) = delete;

    HDC GetHdc() { return reinterpret_cast<HDC>(this); }
    static DrawSurface* FromHdc(HDC hDC) { return reinterpret_cast<DrawSurface*>(hDC); }

    // Gives the saved state's number (1, 2, ...); RestoreDC takes it, or -1 for the last.
    int Save();
    BOOL Restore(int nSavedDC);

    void SetClip(const RECT* pRect);
    const std::optional<RECT>& GetClip() const { return m_state.clip; }
    Pen SelectPen(const Pen& pen);
    const Pen& GetPen() const { return m_state.pen; }

    POINT MoveTo(POINT pt);
    // Draws from the current position up to pt, leaving pt itself out, and moves there.
    void LineTo(POINT pt);
    void FillRect(const RECT& rect, COLORREF crColor);
    void DrawText(const std::string& text, const RECT& rect, UINT nFormat);
    // Width and height of one line of text in the surface's font.
    SIZE TextExtent(const std::string& text) { return OnTextExtent(text); }

protected:
    virtual void OnClip(const std::optional<RECT>& clip) = 0;
    // Every pixel of the line from `from` to `to` except `to`.
    virtual void OnLine(POINT from, POINT to, const Pen& pen) = 0;
    virtual void OnFillRect(const RECT& rect, COLORREF crColor) = 0;
    virtual void OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) = 0;
    virtual SIZE OnTextExtent(const std::string& text) = 0;

private:
    struct State {
        POINT position{0, 0};
        Pen pen{0, 1, nullptr};
        std::optional<RECT> clip;
    };
    State m_state;
    std::vector<State> m_saved;
};

// The pixels that a line from `from` to `to` covers, `to` left out, in drawing order.
std::vector<POINT> LinePixels(POINT from, POINT to);

// Keeps every drawing call, for tests to compare with what they expect.
class RecordingSurface final : public DrawSurface {
public:
    enum class Kind { Clip, Line, Fill, Text };
    struct Call {
        Kind kind;
        RECT rect;       // Fill, Text, Clip (left = right = 0 for "no clip")
        POINT from;      // Line
        POINT to;        // Line
        COLORREF color;  // Line, Fill
        std::string text;
        UINT nFormat;
    };
    std::vector<Call> m_calls;
    // Its texts measure as if every byte were this wide, one line this high.
    static constexpr LONG kByteWidth = 7;
    static constexpr LONG kLineHeight = 14;

protected:
    void OnClip(const std::optional<RECT>& clip) override;
    void OnLine(POINT from, POINT to, const Pen& pen) override;
    void OnFillRect(const RECT& rect, COLORREF crColor) override;
    void OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) override;
    SIZE OnTextExtent(const std::string& text) override;
};
