// A device context of the system (a control's WM_DRAWITEM, a window's painting) as the
// surface that CDC draws on. Used inside platform/ui/win32 only.
#pragma once

#include "platform/ui/DrawSurface.h"

namespace uiwin {

class GdiSurface final : public DrawSurface {
public:
    // hNativeDc: the system's HDC; the surface does not own it.
    explicit GdiSurface(void* hNativeDc) : m_hNativeDc(hNativeDc) {}
    void* NativeDc() const { return m_hNativeDc; }

protected:
    void OnClip(const std::optional<RECT>& clip) override;
    void OnLine(POINT from, POINT to, const Pen& pen) override;
    void OnFillRect(const RECT& rect, COLORREF crColor) override;
    void OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) override;
    SIZE OnTextExtent(const std::string& text) override;

private:
    void* m_hNativeDc;
};

}  // namespace uiwin
