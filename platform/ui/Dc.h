// Device contexts and drawing objects: CDC wraps an HDC handed over by a control (attach,
// draw, detach; it never owns one), CPen and CBrush are solid, CRgn is a rectangle.
// Colours of the system are the system's own on Windows and come from the application's
// widget palette on Linux.
#pragma once

#include <memory>

#include "platform/ui/DrawSurface.h"
#include "platform/ui/UiTypes.h"

inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;

COLORREF GetSysColor(int nIndex);

inline constexpr int PS_SOLID = 0;

inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int RGN_ERROR = 0;

class CGdiObject {
public:
    CGdiObject() = default;
    virtual ~CGdiObject() = default;
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    BOOL DeleteObject();
    BOOL IsCreated() const { return m_bCreated; }

protected:
    BOOL m_bCreated = FALSE;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor);
    COLORREF GetColor() const { return m_crColor; }
    int GetWidth() const { return m_nWidth; }

private:
    COLORREF m_crColor = 0;
    int m_nWidth = 1;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor);
    COLORREF GetColor() const { return m_crColor; }

private:
    COLORREF m_crColor = 0;
};

class CRgn : public CGdiObject {
public:
    BOOL CreateRectRgnIndirect(LPCRECT lpRect);
    const RECT& GetRect() const { return m_rect; }

private:
    RECT m_rect{0, 0, 0, 0};
};

class CDC {
public:
    CDC() = default;
    ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;

    BOOL Attach(HDC hDC);
    HDC Detach();
    HDC GetSafeHdc() const { return m_hDC; }

    int SaveDC();
    BOOL RestoreDC(int nSavedDC);

    // Selects a pen; gives the one it replaces (the stock pen when none was selected).
    CPen* SelectObject(CPen* pPen);
    // Makes a copy of the region the clipping region; gives the region's kind.
    int SelectObject(CRgn* pRgn);

    POINT MoveTo(int x, int y);
    // Draws with the selected pen up to (x, y), leaving (x, y) itself out.
    BOOL LineTo(int x, int y);
    void FillRect(LPCRECT lpRect, CBrush* pBrush);
    // nCount -1: the text runs to its terminating zero.
    int DrawText(LPCSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat);
    // The size of one line of text in the device context's font (nCount -1: to the zero).
    SIZE GetTextExtent(LPCSTR lpszString, int nCount) const;

private:
    DrawSurface* Surface() const { return DrawSurface::FromHdc(m_hDC); }
};

class CWnd;

// A device context with a window's font, made outside the window's painting: for
// measuring text. What is drawn through it does not reach the screen; windows paint
// themselves.
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* pWnd);
    ~CClientDC();

private:
    struct Measure;
    std::unique_ptr<Measure> m_pMeasure;
};
