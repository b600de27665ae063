// A device context that draws on a QPainter, which the caller keeps alive and set up
// (font and pen colour for text) while the surface is in use.
#pragma once

#include "platform/ui/DrawSurface.h"

class QPainter;

namespace uiqt {

class PainterSurface final : public DrawSurface {
public:
    explicit PainterSurface(QPainter* pPainter) : m_pPainter(pPainter) {}

protected:
    void OnClip(const std::optional<RECT>& clip) override;
    void OnLine(POINT from, POINT to, const Pen& pen) override;
    void OnFillRect(const RECT& rect, COLORREF crColor) override;
    void OnDrawText(const std::string& text, const RECT& rect, UINT nFormat) override;
    SIZE OnTextExtent(const std::string& text) override;

private:
    QPainter* m_pPainter;
};

}  // namespace uiqt
