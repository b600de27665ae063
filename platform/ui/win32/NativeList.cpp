// Report lists (WC_LISTVIEW in owner-data mode) and their headers over Win32. The system
// asks a list's parent for the texts it paints; the parent's procedure answers from the
// list's row source, converting each text once, straight into the system's buffer.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string_view>

#include "platform/ui/RowShades.h"
#include "platform/ui/win32/Native.h"
#include "platform/ui/win32/Wide.h"
#include "platform/ui/win32/WindowState.h"

namespace native {
namespace {

// Makes report lists, answers what the system asks while it paints them, and keeps the footer line
// and the empty hint. What a list needs between calls stands in its WindowState: the row source,
// footer text and legend, footer windows and hint. The setters store a value there and then bring
// the windows up to date; AnswerRowRequest and AnswerLookRequest read it when the list notifies
// its parent, which is why CreateListWindow subclasses the parent too. A list must have passed
// through AdoptList before SetListSource has an effect. The footer is a sibling of the list, so
// PlaceFooter has to follow the list's moves.
HWND L(Window hList) {
    return H(hList);
}

// Room for a heading's text and the header's margins on both sides.
constexpr int kHeadingMargin = 16;

// The bytes of utf8's first whole characters that take at most nUnits UTF-16 units. A byte
// that starts no well-formed character counts as a unit of its own, as the system turns it
// into U+FFFD, so that a text that is not UTF-8 is never counted short.
size_t BytesThatFit(std::string_view utf8, int nUnits) {
    // With room for 3 units, "ab" followed by a four-byte emoji gives 2: the letters take one unit
    // each, and the emoji's surrogate pair does not fit the one left.
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        size_t nLength = 1;
        int nTaken = 1;
        // The second byte's range narrows where a shorter form, a surrogate or a code point
        // past U+10FFFF would start.
        unsigned char low = 0x80, high = 0xBF;
        // 0xC0, 0xC1, stray continuation bytes and anything above 0xF4 match no branch and stay
        // one byte, one unit.
        if (lead >= 0xC2 && lead <= 0xDF) {
            nLength = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            nLength = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            nLength = 4;
            // Four bytes encode a code point above U+FFFF, which UTF-16 writes as a pair.
            nTaken = 2;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool bWhole = i + nLength <= utf8.size();
        for (size_t k = 1; bWhole && k < nLength; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            bWhole = k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        }
        // Only the lead byte is consumed here; the bytes after it are looked at afresh. The system
        // may merge several bad bytes into one U+FFFD, so the count can come out high but not low.
        if (!bWhole) {
            nLength = 1;
            nTaken = 1;
        }
        if (nTaken > nUnits) {
            break;
        }
        nUnits -= nTaken;
        i += nLength;
    }
    return i;
}

// utf8 into the system's buffer of cchBuffer units, cut at a character where it is too
// long, always ended by a zero.
void CopyInto(std::string_view utf8, wchar_t* pszBuffer, int cchBuffer) {
    // cchBuffer must be at least 1, as the closing zero is written in any case; callers taking the
    // size from a request test it first.
    const int nRoom = cchBuffer - 1;
    // Never more units than bytes: a text of no more bytes than the room fits whole.
    const size_t nBytes =
        utf8.size() <= static_cast<size_t>(nRoom) ? utf8.size() : BytesThatFit(utf8, nRoom);
    // Skipping the call for no bytes matters when nRoom is 0: a buffer size of 0 would make it
    // answer with the size needed instead of writing.
    const int nUnits = nBytes == 0
                           ? 0
                           : MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(nBytes),
                                                 pszBuffer, nRoom);
    pszBuffer[nUnits] = L'\0';
}

// The list's own extended styles, which the program neither sets nor sees.
constexpr DWORD kOwnStyles = LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP;

RowShade ShadeOfRow(const WindowState& list, DWORD_PTR nItem) {
    RowSource* pSource = list.pSource;
    // The count is held at 0 or above before the cast, as a negative one would turn into a huge
    // unsigned number and let every row through. A row past the source's end, which the list may
    // still show, has no shade.
    if (pSource == nullptr || nItem >= static_cast<DWORD_PTR>(std::max(pSource->RowCount(), 0))) {
        return RowShade::None;
    }
    return pSource->ShadeOf(static_cast<int>(nItem));
}

void FillSolid(HDC hDC, const RECT& rect, COLORREF crColor) {
    HBRUSH hBrush = CreateSolidBrush(crColor);
    ::FillRect(hDC, &rect, hBrush);
    DeleteObject(hBrush);
}

// The font stays the list's: select it, put the old one back, and do not delete it.
HFONT ListFont(HWND hList) {
    return reinterpret_cast<HFONT>(SendMessageW(hList, WM_GETFONT, 0, 0));
}

int TextWidth(HDC hDC, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

RECT RectInParent(HWND hWnd) {
    RECT rect{};
    GetWindowRect(hWnd, &rect);
    // Mapping from the null window means from screen coordinates; the rectangle goes through as
    // its two corner points. Child windows are placed in their parent's client coordinates, so the
    // result can be used for moving them.
    MapWindowPoints(nullptr, GetParent(hWnd), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// ---- The line under the rows ----

constexpr int kFooterMargin = 4;
// These gaps are unscaled; each use passes them through Scaled for the window's resolution.
constexpr int kSwatchGap = 4;
constexpr int kLegendGap = 12;

// Where the line's text and legend stand, in the footer's device context with the list's
// font selected.
struct FooterLayout {
    RECT text;
    // The x of the first swatch; of no use while the legend is empty.
    int nLegendLeft;
    int nSwatch;
    bool bCut;  // the text does not fit its room
};

// Shared by painting and by the tooltip, so that both agree on whether the text is cut. The legend
// is measured first and keeps its full width; the text gets what is left.
FooterLayout LayOutFooter(HWND hFooter, HDC hDC, const WindowState& list) {
    RECT client{};
    GetClientRect(hFooter, &client);
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    FooterLayout layout{};
    const int nMargin = Scaled(hFooter, kFooterMargin);
    const int nSwatchGap = Scaled(hFooter, kSwatchGap);
    const int nLegendGap = Scaled(hFooter, kLegendGap);
    layout.nSwatch = std::max<int>(Scaled(hFooter, 6), metrics.tmHeight - Scaled(hFooter, 4));
    int nLegend = 0;
    if (!list.legend.empty()) {
        // Each item below adds a gap before itself. With a text the first gap parts the two;
        // without one it is cancelled here, so that the legend ends up flush right either way.
        nLegend = list.footerText.empty() ? -nLegendGap : 0;
        for (const auto& item : list.legend) {
            nLegend +=
                nLegendGap + layout.nSwatch + nSwatchGap + TextWidth(hDC, Widen(item.second));
        }
    }
    const int nRight = client.right - nMargin;
    layout.text = RECT{client.left + nMargin, client.top,
                       std::max<int>(client.left + nMargin, nRight - nLegend), client.bottom};
    // Say nRight is 400, the gap 12 and the items with the gaps between them 114 wide. With a text
    // nLegend is 126: the text ends at 274 and the first swatch starts at 274 + 12 = 286. Without
    // one nLegend is 114 and the swatch starts at 286 as well.
    layout.nLegendLeft = nRight - nLegend + (list.footerText.empty() ? 0 : nLegendGap);
    // When the legend takes the whole line, the room is held at 0 above, and any text of some
    // width counts as cut.
    layout.bCut = TextWidth(hDC, Widen(list.footerText)) > layout.text.right - layout.text.left;
    return layout;
}

// Fills the whole client area first, because WM_ERASEBKGND leaves it alone. The list's handle
// comes from the footer's user data; without a state for it only the background is painted.
void PaintFooter(HWND hFooter) {
    PAINTSTRUCT paint;
    HDC hDC = ::BeginPaint(hFooter, &paint);
    RECT client{};
    GetClientRect(hFooter, &client);
    ::FillRect(hDC, &client, GetSysColorBrush(COLOR_BTNFACE));
    auto hList = reinterpret_cast<HWND>(GetWindowLongPtrW(hFooter, GWLP_USERDATA));
    if (const WindowState* pList = StateOf(hList); pList != nullptr) {
        HGDIOBJ hOldFont = SelectObject(hDC, ListFont(hList));
        SetBkMode(hDC, TRANSPARENT);
        SetTextColor(hDC, GetSysColor(COLOR_BTNTEXT));
        FooterLayout layout = LayOutFooter(hFooter, hDC, *pList);
        std::wstring text = Widen(pList->footerText);
        DrawTextW(hDC, text.data(), static_cast<int>(text.size()), &layout.text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        // The steps along the legend must add up to the widths LayOutFooter counted, or the last
        // words would miss the right margin. A change to a gap or a swatch belongs in both.
        int nX = layout.nLegendLeft;
        const int nTop = (client.bottom - layout.nSwatch) / 2;
        for (const auto& [shade, words] : pList->legend) {
            const RECT swatch{nX, nTop, nX + layout.nSwatch, nTop + layout.nSwatch};
            FillSolid(hDC, swatch, ShadeBackground(shade));
            // The strip along the swatch's left repeats the one AnswerLookRequest paints on a
            // shaded row, so that the legend looks like the rows it explains.
            FillSolid(hDC,
                      RECT{swatch.left, swatch.top, swatch.left + Scaled(hFooter, kShadeEdgeWidth),
                           swatch.bottom},
                      ShadeEdge(shade));
            HBRUSH hFrame = CreateSolidBrush(ShadeEdge(shade));
            FrameRect(hDC, &swatch, hFrame);
            DeleteObject(hFrame);
            nX += layout.nSwatch + Scaled(hFooter, kSwatchGap);
            std::wstring wide = Widen(words);
            RECT place{nX, client.top, nX + TextWidth(hDC, wide), client.bottom};
            DrawTextW(hDC, wide.data(), static_cast<int>(wide.size()), &place,
                      DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            nX = place.right + Scaled(hFooter, kLegendGap);
        }
        SelectObject(hDC, hOldFont);
    }
    ::EndPaint(hFooter, &paint);
}

// The whole text as the line's tooltip while the line cuts it; no tooltip while it fits.
void UpdateFooterTip(HWND hList, WindowState& list) {
    if (list.hFooter == nullptr) {
        return;
    }
    HDC hDC = GetDC(list.hFooter);
    HGDIOBJ hOldFont = SelectObject(hDC, ListFont(hList));
    // The list's font has to be selected before this, as the layout measures with whatever the
    // context holds.
    const bool bCut = LayOutFooter(list.hFooter, hDC, list).bCut;
    SelectObject(hDC, hOldFont);
    ReleaseDC(list.hFooter, hDC);
    // The tooltip is made once and then kept, also while the text fits; it merely has no tool
    // then. If it cannot be made, the line works without it.
    if (list.hFooterTip == nullptr) {
        list.hFooterTip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, list.hFooter,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
        if (list.hFooterTip == nullptr) {
            return;
        }
        // A maximum width lets a long text wrap onto several lines instead of running on in one.
        SendMessageW(list.hFooterTip, TTM_SETMAXTIPWIDTH, 0, 600);
    }
    TTTOOLINFOW tool{};
    // The structure's size without its last field, which the common controls before version 6
    // accept as well.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool is the footer window itself, and the tooltip watches its mouse messages on its own,
    // so FooterProc need not relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = list.hFooter;
    tool.uId = reinterpret_cast<UINT_PTR>(list.hFooter);
    // Whatever was there goes first, so a changed text replaces the old one and a text that now
    // fits loses its tip. The tool is found by hwnd and uId, which must therefore stay the same in
    // both messages.
    SendMessageW(list.hFooterTip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    if (bCut) {
        std::wstring text = Widen(list.footerText);
        tool.lpszText = text.data();
        SendMessageW(list.hFooterTip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
}

LRESULT CALLBACK FooterProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            PaintFooter(hWnd);
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_SIZE: {
            auto hList = reinterpret_cast<HWND>(GetWindowLongPtrW(hWnd, GWLP_USERDATA));
            // A new width can start or stop cutting the text, so the tip is decided anew.
            if (WindowState* pList = StateOf(hList)) {
                UpdateFooterTip(hList, *pList);
            }
            break;
        }
        default:
            break;
    }
    return DefWindowProcW(hWnd, message, wParam, lParam);
}

const wchar_t* FooterClass() {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        // Any change of size repaints the whole line: the legend hangs on the right edge and the
        // text's ellipsis moves with it.
        wc.style = CS_HREDRAW | CS_VREDRAW;
        wc.lpfnWndProc = FooterProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = L"QuarnelListFooter";
        return RegisterClassW(&wc);
    }();
    // A class atom may stand in for the class name. The static registers the class on the first
    // call only.
    return reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(atom));
}

// One line of the list's font and a little air. Measured when the line is made and then kept in
// nFooterHeight, so that the same amount is given back later.
int FooterHeight(HWND hList) {
    HDC hDC = GetDC(hList);
    HGDIOBJ hOld = SelectObject(hDC, ListFont(hList));
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    SelectObject(hDC, hOld);
    ReleaseDC(hList, hDC);
    return metrics.tmHeight + Scaled(hList, 6);
}

// The list gives the line its height (nDelta > 0) or takes it back, and so does its first
// place among its parent's anchored controls, so that resizing the parent keeps both.
void GiveRoom(HWND hList, int nDelta) {
    // The top edge stays and the bottom moves: a list 200 high that gives 22 becomes 178, and the
    // footer fills the 22 below it. With -22 it grows back to 200.
    const RECT rect = RectInParent(hList);
    SetWindowPos(hList, nullptr, 0, 0, rect.right - rect.left,
                 std::max<int>(0, rect.bottom - rect.top - nDelta),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (WindowState* pParent = StateOf(GetParent(hList))) {
        for (WindowState::Placed& placed : pParent->anchors) {
            if (placed.hWnd == hList) {
                // The remembered rectangle must change along with the window; otherwise the next
                // resizing of the parent would lay the list out at its old height, over the
                // footer.
                placed.first.bottom -= nDelta;
            }
        }
    }
}

// Makes the line, or takes it away, as its text and legend ask, and repaints it.
void UpdateFooter(HWND hList, WindowState& list) {
    const bool bWanted = !list.footerText.empty() || !list.legend.empty();
    if (!bWanted) {
        if (list.hFooter != nullptr) {
            DestroyWindow(list.hFooter);  // its tooltip, owned by it, goes too
            // Both handles and the height are cleared before GiveRoom, because resizing the list
            // sends it messages at once, and a PlaceFooter reached from them must find no line.
            list.hFooter = nullptr;
            list.hFooterTip = nullptr;
            const int nHeight = list.nFooterHeight;
            list.nFooterHeight = 0;
            GiveRoom(hList, -nHeight);
        }
        return;
    }
    if (list.hFooter == nullptr) {
        HWND hParent = GetParent(hList);
        if (hParent == nullptr) {
            return;
        }
        // Made without a size; PlaceFooter gives it its place once the list has shrunk.
        list.hFooter = CreateWindowExW(0, FooterClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0,
                                       hParent, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (list.hFooter == nullptr) {
            return;
        }
        // From here on FooterProc and PaintFooter can find the list and, through it, the text and
        // legend.
        SetWindowLongPtrW(list.hFooter, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hList));
        // After the list in the parent's order, where no tab stop of the dialog moves.
        SetWindowPos(list.hFooter, hList, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // Stored before the list is resized, since PlaceFooter reads it.
        list.nFooterHeight = FooterHeight(hList);
        GiveRoom(hList, list.nFooterHeight);
    }
    SetWindowTextW(list.hFooter, Widen(list.footerText).c_str());
    PlaceFooter(hList);
    // Needed besides the one in WM_SIZE: a new text or legend in a line of unchanged size brings
    // no such message.
    UpdateFooterTip(hList, list);
    InvalidateRect(list.hFooter, nullptr, FALSE);
}

}  // namespace

// Marks the window as a list, which SetListSource, ListSource and PaintEmptyHint check for.
// dwStyleAsked is the style before LVS_OWNERDATA was forced on, so the state remembers whether the
// program itself wanted it.
WindowState* AdoptList(HWND hList, DWORD dwStyleAsked) {
    WindowState* pState = Subclass(hList);
    if (pState == nullptr) {
        return nullptr;
    }
    pState->bList = true;
    pState->bOwnerDataAsked = (dwStyleAsked & LVS_OWNERDATA) != 0;
    // The first argument is a mask: only these two bits change, and others already set remain.
    SendMessageW(hList, LVM_SETEXTENDEDLISTVIEWSTYLE, kOwnStyles, kOwnStyles);
    return pState;
}

// Takes LVN_ODCACHEHINT and display requests only: any other code would be read as an
// NMLVDISPINFOW. The view from CellText is converted before the source is called again, so it need
// not live longer than that.
void AnswerRowRequest(const WindowState& list, NMHDR* pRequest) {
    RowSource* pSource = list.pSource;
    if (pRequest->code == LVN_ODCACHEHINT) {
        const auto* pHint = reinterpret_cast<const NMLVCACHEHINT*>(pRequest);
        const int nFirst = std::max(pHint->iFrom, 0);
        // The hint is cut to the source's rows: 90 to 120 with 100 rows prepares 90 to 99. Without
        // a source, or with an empty one, nLast is -1 and nothing is prepared.
        const int nLast = pSource != nullptr ? std::min(pHint->iTo, pSource->RowCount() - 1) : -1;
        if (nFirst <= nLast) {
            pSource->PrepareRows(nFirst, nLast);
        }
        return;
    }
    LVITEMW& item = reinterpret_cast<NMLVDISPINFOW*>(pRequest)->item;
    if ((item.mask & LVIF_TEXT) == 0 || item.pszText == nullptr || item.cchTextMax <= 0) {
        return;
    }
    // A count the list has not been told yet may ask past the source's rows.
    std::string_view text;
    if (pSource != nullptr && item.iItem >= 0 && item.iItem < pSource->RowCount() &&
        item.iSubItem >= 0) {
        text = pSource->CellText(item.iItem, item.iSubItem);
    }
    // An empty text is written too, so that the cell comes out blank and not with what the buffer
    // held.
    CopyInto(text, item.pszText, item.cchTextMax);
}

// The result goes back to the list as the notification's answer, so its meaning depends on the
// code: CDRF_ flags for custom drawing, TRUE or FALSE for the empty markup.
LRESULT AnswerLookRequest(WindowState& list, NMHDR* pRequest) {
    switch (pRequest->code) {
        case NM_CUSTOMDRAW: {
            auto* pDraw = reinterpret_cast<NMLVCUSTOMDRAW*>(pRequest);
            switch (pDraw->nmcd.dwDrawStage) {
                case CDDS_PREPAINT:
                    // Asking for the item stages costs a notification per painted row, so a list
                    // without a source does not.
                    return list.pSource != nullptr ? CDRF_NOTIFYITEMDRAW : CDRF_DODEFAULT;
                case CDDS_ITEMPREPAINT: {
                    const RowShade shade = ShadeOfRow(list, pDraw->nmcd.dwItemSpec);
                    if (shade == RowShade::None) {
                        return CDRF_DODEFAULT;
                    }
                    // A selected row keeps the selection's colours, which the list puts over these.
                    pDraw->clrText = kShadeText;
                    pDraw->clrTextBk = ShadeBackground(shade);
                    // CDRF_NEWFONT tells the list that the drawing attributes were changed, and
                    // CDRF_NOTIFYPOSTPAINT brings the stage below, where the edge is drawn.
                    return CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
                }
                case CDDS_ITEMPOSTPAINT: {
                    const RowShade shade = ShadeOfRow(list, pDraw->nmcd.dwItemSpec);
                    RECT row{};
                    // LVM_GETITEMRECT reads from left which part of the row is wanted, before it
                    // overwrites it.
                    row.left = LVIR_BOUNDS;
                    if (shade != RowShade::None &&
                        SendMessageW(pRequest->hwndFrom, LVM_GETITEMRECT, pDraw->nmcd.dwItemSpec,
                                     reinterpret_cast<LPARAM>(&row))) {
                        const int nEdge = Scaled(pRequest->hwndFrom, kShadeEdgeWidth);
                        // Drawn after the row, whose own background would cover it. It starts at 0
                        // and not at row.left, so it stays at the window's edge when the list is
                        // scrolled sideways.
                        FillSolid(pDraw->nmcd.hdc, RECT{0, row.top, nEdge, row.bottom},
                                  ShadeEdge(shade));
                    }
                    return CDRF_DODEFAULT;
                }
                default:
                    return CDRF_DODEFAULT;
            }
        }
        case LVN_GETINFOTIPW: {
            auto* pTip = reinterpret_cast<NMLVGETINFOTIPW*>(pRequest);
            RowSource* pSource = list.pSource;
            if (pSource == nullptr || pTip->pszText == nullptr || pTip->cchTextMax <= 0 ||
                pTip->iItem < 0 || pTip->iItem >= pSource->RowCount()) {
                return 0;
            }
            // No word of the source: the list's own tip, the whole text of a cell it cut.
            const std::string_view tip = pSource->RowTip(pTip->iItem);
            if (!tip.empty()) {
                CopyInto(tip, pTip->pszText, pTip->cchTextMax);
            }
            return 0;
        }
        case LVN_GETEMPTYMARKUP: {
            if (list.emptyHint.empty()) {
                return FALSE;
            }
            auto* pMarkup = reinterpret_cast<NMLVEMPTYMARKUP*>(pRequest);
            // Remembers that the list draws the hint itself, so that PaintEmptyHint does not put a
            // second one over it.
            list.bEmptyMarkupAsked = true;
            pMarkup->dwFlags = EMF_CENTERED;
            CopyInto(list.emptyHint, pMarkup->szMarkup,
                     static_cast<int>(std::size(pMarkup->szMarkup)));
            return TRUE;
        }
        default:
            return 0;
    }
}

// For a list that never asks for empty markup. It draws through GetDC, outside BeginPaint, so it
// has to run after the list's own painting, which would otherwise cover it.
void PaintEmptyHint(HWND hList) {
    const WindowState* pState = StateOf(hList);
    if (pState == nullptr || !pState->bList || pState->emptyHint.empty() ||
        pState->bEmptyMarkupAsked || SendMessageW(hList, LVM_GETITEMCOUNT, 0, 0) != 0) {
        return;
    }
    RECT room{};
    GetClientRect(hList, &room);
    if (HWND hHeader = reinterpret_cast<HWND>(SendMessageW(hList, LVM_GETHEADER, 0, 0));
        hHeader != nullptr && IsWindowVisible(hHeader)) {
        RECT header{};
        GetWindowRect(hHeader, &header);
        // The header lies over the top of the list's client area, so its height is taken off the
        // room.
        room.top += header.bottom - header.top;
    }
    HDC hDC = GetDC(hList);
    HGDIOBJ hOldFont = SelectObject(hDC, ListFont(hList));
    TEXTMETRICW metrics{};
    GetTextMetricsW(hDC, &metrics);
    InflateRect(&room, -2 * metrics.tmAveCharWidth, -metrics.tmHeight);
    std::wstring text = Widen(pState->emptyHint);
    constexpr UINT kFlags = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
    RECT measured = room;
    // DT_CALCRECT draws nothing and only sets the height the wrapped text needs at this width,
    // which the centring below uses.
    DrawTextW(hDC, text.data(), static_cast<int>(text.size()), &measured, kFlags | DT_CALCRECT);
    const int nHeight = measured.bottom - measured.top;
    // A room from 40 to 240 and a text 32 high give 40 + (200 - 32) / 2 = 124. A text higher than
    // the room would start above it, so it is held at the top.
    room.top = std::max<LONG>(room.top, room.top + (room.bottom - room.top - nHeight) / 2);
    SetBkMode(hDC, TRANSPARENT);
    SetTextColor(hDC, GetSysColor(COLOR_GRAYTEXT));
    DrawTextW(hDC, text.data(), static_cast<int>(text.size()), &room, kFlags);
    SelectObject(hDC, hOldFont);
    ReleaseDC(hList, hDC);
}

void SetListSource(Window hList, RowSource* pSource) {
    if (WindowState* pState = StateOf(L(hList)); pState != nullptr && pState->bList) {
        // Only the pointer is stored: the source must outlive its use here or be replaced by
        // nullptr first. Neither the count nor the picture changes; SetItemCount and a redraw are
        // the caller's.
        pState->pSource = pSource;
    }
}

RowSource* ListSource(Window hList) {
    const WindowState* pState = StateOf(L(hList));
    return pState != nullptr && pState->bList ? pState->pSource : nullptr;
}

// rect is in the parent's client coordinates. The list starts with no source and no rows.
Window CreateListWindow(Window hParent, uint32_t style, const Rect& rect, int nID) {
    HWND hList = CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        (style | WS_CHILD | LVS_OWNERDATA) & ~static_cast<DWORD>(WS_BORDER), rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, H(hParent),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(nID)), GetModuleHandleW(nullptr), nullptr);
    if (hList == nullptr) {
        return nullptr;
    }
    // The parent is where the system asks for the texts.
    if (HWND hParentWnd = H(hParent)) {
        SendMessageW(hList, WM_SETFONT, SendMessageW(hParentWnd, WM_GETFONT, 0, 0), FALSE);
        Subclass(hParentWnd);
    }
    // Gets the style as asked, not the one the window was made with.
    AdoptList(hList, style);
    return hList;
}

int InsertColumn(Window hList, int nCol, const char* pszHeading, int nFormat, int nWidth) {
    std::wstring heading = Widen(pszHeading);
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_TEXT | LVCF_WIDTH;
    column.fmt = nFormat;
    column.pszText = heading.data();
    // Any negative width means as wide as the heading: 50 pixels of text and a scaled margin of 16
    // make 66.
    if (nWidth < 0) {
        nWidth = static_cast<int>(SendMessageW(L(hList), LVM_GETSTRINGWIDTHW, 0,
                                               reinterpret_cast<LPARAM>(heading.c_str()))) +
                 Scaled(L(hList), kHeadingMargin);
    }
    column.cx = nWidth;
    return static_cast<int>(
        SendMessageW(L(hList), LVM_INSERTCOLUMNW, nCol, reinterpret_cast<LPARAM>(&column)));
}

// The list keeps only this number and asks for texts by index. A count ahead of the source is
// harmless to AnswerRowRequest, which answers blank for rows the source lacks.
void SetItemCount(Window hList, int nCount, uint32_t nFlags) {
    SendMessageW(L(hList), LVM_SETITEMCOUNT, nCount, nFlags);
}

int ItemCount(Window hList) {
    return static_cast<int>(SendMessageW(L(hList), LVM_GETITEMCOUNT, 0, 0));
}

bool EnsureVisible(Window hList, int nItem, bool bPartialOK) {
    return SendMessageW(L(hList), LVM_ENSUREVISIBLE, nItem, bPartialOK) != 0;
}

bool RedrawItems(Window hList, int nFirst, int nLast) {
    // The list invalidates a range row by row, which for millions of rows takes seconds;
    // only the rows in view are painted, and the others ask for their texts anew when they
    // come into view.
    const int nTop = static_cast<int>(SendMessageW(L(hList), LVM_GETTOPINDEX, 0, 0));
    const int nInView = static_cast<int>(SendMessageW(L(hList), LVM_GETCOUNTPERPAGE, 0, 0));
    const int nBottom = nTop + nInView;  // the row cut off at the foot too
    const int nFrom = std::max(nFirst, nTop);
    const int nTo = std::min(nLast, nBottom);
    // With row 1000 on top and 30 in view, 0 to 5000000 becomes 1000 to 1030, while 0 to 10 leaves
    // nothing to repaint, which counts as success.
    if (nFrom > nTo) {
        return true;
    }
    return SendMessageW(L(hList), LVM_REDRAWITEMS, nFrom, nTo) != 0;
}

// The search starts after nItem, so -1 begins at the first row, and passing each result back in
// walks through the matches until -1 comes back.
int NextItem(Window hList, int nItem, uint32_t nFlags) {
    return static_cast<int>(SendMessageW(L(hList), LVM_GETNEXTITEM, nItem, nFlags));
}

uint32_t SelectedCount(Window hList) {
    return static_cast<uint32_t>(SendMessageW(L(hList), LVM_GETSELECTEDCOUNT, 0, 0));
}

bool SetItemState(Window hList, int nItem, uint32_t nState, uint32_t nMask) {
    LVITEMW item{};
    item.state = nState;
    // Only the bits in nMask change: a state of 0 with LVIS_SELECTED in the mask deselects.
    item.stateMask = nMask;
    if (nItem >= 0) {
        return SendMessageW(L(hList), LVM_SETITEMSTATE, static_cast<WPARAM>(nItem),
                            reinterpret_cast<LPARAM>(&item)) != 0;
    }
    // Every row: the list may change them one by one, each repainted on its own (wine
    // does), minutes for millions of rows; the list is repainted once afterwards instead.
    SendMessageW(L(hList), WM_SETREDRAW, FALSE, 0);
    const bool bDone = SendMessageW(L(hList), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
                                    reinterpret_cast<LPARAM>(&item)) != 0;
    SendMessageW(L(hList), WM_SETREDRAW, TRUE, 0);
    // Turning redrawing on again does not paint what was held back, so the list is invalidated as
    // a whole.
    InvalidateRect(L(hList), nullptr, FALSE);
    return bDone;
}

uint32_t SetExtendedStyle(Window hList, uint32_t nStyle) {
    // The mask covers everything but the list's own styles: a style missing from nStyle is
    // switched off, yet double buffering and info tips survive, even if the program passes them or
    // leaves them out.
    const auto nOld = static_cast<uint32_t>(
        SendMessageW(L(hList), LVM_SETEXTENDEDLISTVIEWSTYLE, ~static_cast<WPARAM>(kOwnStyles),
                     nStyle & ~static_cast<uint32_t>(kOwnStyles)));
    return nOld & ~static_cast<uint32_t>(kOwnStyles);
}

uint32_t ExtendedStyle(Window hList) {
    return static_cast<uint32_t>(SendMessageW(L(hList), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0)) &
           ~static_cast<uint32_t>(kOwnStyles);
}

Window HeaderOf(Window hList) {
    return reinterpret_cast<HWND>(SendMessageW(L(hList), LVM_GETHEADER, 0, 0));
}

void EnableHeaderClicks(Window hList, bool bEnable) {
    HWND hHeader = reinterpret_cast<HWND>(SendMessageW(L(hList), LVM_GETHEADER, 0, 0));
    if (hHeader == nullptr) {
        return;
    }
    const LONG style = GetWindowLongW(hHeader, GWL_STYLE);
    // Without HDS_BUTTONS the header's items no longer act as buttons; the other style bits are
    // kept.
    SetWindowLongW(hHeader, GWL_STYLE, bEnable ? (style | HDS_BUTTONS) : (style & ~HDS_BUTTONS));
    // A disabled header takes no clicks at all, whatever its style.
    EnableWindow(hHeader, bEnable);
}

// To be called after every move or resize of the list. The line goes directly under the list's
// bottom edge, at the list's width and the height fixed when it was made.
void PlaceFooter(HWND hList) {
    WindowState* pState = StateOf(hList);
    if (pState == nullptr || pState->hFooter == nullptr) {
        return;
    }
    const RECT list = RectInParent(hList);
    MoveWindow(pState->hFooter, list.left, list.bottom, list.right - list.left,
               pState->nFooterHeight, TRUE);
}

void SetFooter(Window hList, const char* pszUtf8) {
    if (WindowState* pState = Subclass(L(hList))) {
        // Null counts as empty. The text is stored first, because UpdateFooter decides from the
        // stored text and legend together whether the line stays.
        pState->footerText = pszUtf8 != nullptr ? pszUtf8 : "";
        UpdateFooter(L(hList), *pState);
    }
}

void SetFooterLegend(Window hList, const std::vector<std::pair<RowShade, std::string>>& items) {
    if (WindowState* pState = Subclass(L(hList))) {
        // The items are copied, so the caller's vector may go. An empty one removes the line only
        // if there is no text either.
        pState->legend = items;
        UpdateFooter(L(hList), *pState);
    }
}

void SetEmptyHint(Window hList, const char* pszUtf8) {
    if (WindowState* pState = Subclass(L(hList))) {
        pState->emptyHint = pszUtf8 != nullptr ? pszUtf8 : "";
        // Erases the background too, so that the former hint does not shine through the new one.
        InvalidateRect(L(hList), nullptr, TRUE);
    }
}

int HeaderCount(Window hHeader) {
    return static_cast<int>(SendMessageW(H(hHeader), HDM_GETITEMCOUNT, 0, 0));
}

// Each output may be null when it is not wanted, and none is written if the header refuses the
// position. A text is read up to 511 units.
bool HeaderItem(Window hHeader, int nPos, int* pWidth, int* pFormat, std::string* pText) {
    wchar_t szText[512];
    szText[0] = L'\0';
    HDITEMW item{};
    item.mask = HDI_WIDTH | HDI_FORMAT | (pText != nullptr ? HDI_TEXT : 0);
    item.pszText = szText;
    item.cchTextMax = static_cast<int>(std::size(szText));
    if (!SendMessageW(H(hHeader), HDM_GETITEMW, nPos, reinterpret_cast<LPARAM>(&item))) {
        return false;
    }
    if (pWidth != nullptr) {
        *pWidth = item.cxy;
    }
    if (pFormat != nullptr) {
        *pFormat = item.fmt;
    }
    if (pText != nullptr) {
        *pText = Narrow(szText);
    }
    return true;
}

bool SetHeaderItem(Window hHeader, int nPos, const int* pWidth, const int* pFormat,
                   const char* pszText) {
    // Declared out here because item.pszText points into it until the message below has been sent.
    std::wstring text;
    HDITEMW item{};
    if (pWidth != nullptr) {
        item.mask |= HDI_WIDTH;
        // A negative width becomes 0, a column that cannot be seen.
        item.cxy = std::max(0, *pWidth);
    }
    if (pFormat != nullptr) {
        item.mask |= HDI_FORMAT;
        // Replaces the whole format: to change one flag, read the present format with HeaderItem
        // and pass it back altered.
        item.fmt = *pFormat;
    }
    if (pszText != nullptr) {
        text = Widen(pszText);
        item.mask |= HDI_TEXT;
        item.pszText = text.data();
    }
    const bool bDone =
        SendMessageW(H(hHeader), HDM_SETITEMW, nPos, reinterpret_cast<LPARAM>(&item)) != 0;
    InvalidateRect(H(hHeader), nullptr, TRUE);
    if (pWidth != nullptr) {
        // The rows' columns follow the header's.
        InvalidateRect(GetParent(H(hHeader)), nullptr, TRUE);
    }
    return bDone;
}

}  // namespace native
