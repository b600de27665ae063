/*
 * Hands what happens to a native window on to a LogChart and shows the chart from a back bitmap.
 * The mouse, wheel and key handlers change the chart and then call update(), which asks for a
 * repaint when the chart's revision differs from the one last painted; onPaint() then redraws the
 * bitmap and copies it out. Changes of size or resolution set m_painted to 0 to force that redraw.
 * Pictures for a file or the clipboard are drawn into a bitmap of their own. An object comes from
 * create() and deletes itself in onDestroyed().
 */
#include "chart/win32/ChartWindowWin.h"

#include <cerrno>
#include <new>
#include <optional>
#include <vector>

#include "chart/ChartExport.h"
#include "datalog/OutputBuffer.h"

namespace {

// The first size, in pixels at 96 dots per inch.
constexpr int kWidth = 900;
constexpr int kHeight = 560;

// The values are both the positions in onContextMenu()'s item list and the results compared after
// popupMenu(), so their order is the menu's order.
enum MenuItemIndex { kCopyPicture, kSavePng, kSeparator, kExportVisible };

// A mouse position names a whole pixel, the chart works with points: pixel (10, 20) becomes (10.5,
// 20.5), its centre.
ChartPoint centreOf(int x, int y) {
    return {x + 0.5, y + 0.5};
}

// Escape and Other have no chart key and give nullopt; onKey() deals with Escape before it asks
// here.
std::optional<ChartKey> chartKeyOf(chartnative::Key key) {
    using chartnative::Key;
    switch (key) {
        case Key::Home:
            return ChartKey::Home;
        case Key::Left:
            return ChartKey::Left;
        case Key::Right:
            return ChartKey::Right;
        case Key::Up:
            return ChartKey::Up;
        case Key::Down:
            return ChartKey::Down;
        case Key::ZoomIn:
            return ChartKey::ZoomIn;
        case Key::ZoomOut:
            return ChartKey::ZoomOut;
        case Key::PageUp:
            return ChartKey::PageUp;
        case Key::PageDown:
            return ChartKey::PageDown;
        default:
            return std::nullopt;
    }
}

// The handlers pass the modifier bits on to the chart unconverted, which is right only while both
// sides number them alike.
static_assert(chartnative::kShift == kChartShift && chartnative::kControl == kChartControl);

}  // namespace

// The chart is built on m_metrics, so m_metrics has to stay declared before m_chart in the class.
ChartWindowWin::ChartWindowWin(double dScale)
    : m_fonts(dScale), m_metrics(dScale), m_chart(m_metrics) {
    m_chart.setScale(dScale);
}

ChartWindowWin* ChartWindowWin::create(chartnative::Window hOwner) {
    if (!chartwin::startGdiplus()) {
        return nullptr;
    }
    // Scale 1 serves only until the window exists: its resolution is known after that, and
    // onDpiChanged() below sets the real scale before onSize() gives the chart its size.
    auto* pWindow = new (std::nothrow) ChartWindowWin(1);
    if (pWindow == nullptr) {
        return nullptr;
    }
    pWindow->m_window = chartnative::createChartWindow(hOwner, pWindow, kWidth, kHeight);
    if (pWindow->m_window == nullptr) {
        delete pWindow;
        return nullptr;
    }
    pWindow->onDpiChanged(chartnative::dpiOf(pWindow->m_window));
    int cx = 0;
    int cy = 0;
    chartnative::clientSize(pWindow->m_window, &cx, &cy);
    pWindow->onSize(cx, cy);
    return pWindow;
}

bool ChartWindowWin::showTable(std::shared_ptr<const LogTable> pTable, const std::string& strPath) {
    if (!pTable) {
        return false;
    }
    m_path = strPath;
    chartnative::setTitle(m_window, strPath + " - " + charttext::kWindowTitleSuffix);
    // The same table means the same object, not equal contents. The title and path are already
    // renewed; the series and the view stay.
    if (pTable == m_table) {
        return true;
    }
    std::shared_ptr<const LogSeries> pSeries;
    {
        // A year of one-second samples takes a moment to order and index.
        chartnative::WaitCursor wait;
        pSeries = LogSeries::make(pTable);
    }
    if (!pSeries) {
        return false;
    }
    // Holding the table also keeps its address in use, so the comparison above cannot mistake a
    // new table for it.
    m_table = std::move(pTable);
    m_chart.setSeries(std::move(pSeries));
    update();
    return true;
}

void ChartWindowWin::showRecord(int64_t nRecord) {
    const LogSeries* pSeries = m_chart.series();
    // The range is checked before the cast to 32 bits; a negative index would otherwise wrap to a
    // large positive one.
    if (pSeries == nullptr || nRecord < 0 || static_cast<uint64_t>(nRecord) >= pSeries->size()) {
        return;
    }
    m_chart.showRecord(pSeries->positionOf(static_cast<uint32_t>(nRecord)));
    update();
}

// Ends the object along with the window, so a caller must not use the pointer afterwards.
void ChartWindowWin::close() {
    chartnative::destroy(m_window);
}

void ChartWindowWin::update() {
    if (m_window != nullptr && m_chart.revision() != m_painted) {
        chartnative::invalidate(m_window);
    }
}

void ChartWindowWin::onPaint(chartnative::Dc hDC, int left, int top, int right, int bottom) {
    if (m_back.width() != m_chart.width() || m_back.height() != m_chart.height()) {
        // Marked stale before the resize, which drops the old pixels: if it fails, this paint is
        // plain white and the next one tries again.
        m_painted = 0;
        if (!m_back.resize(m_chart.width(), m_chart.height())) {
            chartnative::fillWhite(hDC, left, top, right, bottom);
            return;
        }
    }
    if (m_painted != m_chart.revision()) {
        // The canvas must end before the copy below, because its destructor flushes drawing that
        // is still pending into the bitmap.
        chartwin::GdiplusCanvas canvas(m_back, m_fonts);
        m_chart.paint(canvas);
        m_painted = m_chart.revision();
    }
    chartnative::blit(hDC, left, top, right, bottom, m_back.Dc());
}

void ChartWindowWin::onSize(int cx, int cy) {
    // A minimised window reports a size of 0 by 0; the chart keeps its last real size then.
    if (cx <= 0 || cy <= 0) {
        return;
    }
    m_chart.resize(cx, cy);
    m_painted = 0;
    chartnative::invalidate(m_window);
}

void ChartWindowWin::onMouse(chartnative::Mouse what, int x, int y, unsigned modifiers,
                             bool bButtonsDown) {
    using chartnative::Mouse;
    std::optional<uint32_t> record;
    switch (what) {
        case Mouse::LeftDown:
        case Mouse::MiddleDown:
            // A drag keeps the mouse until its button goes up, outside the window too.
            if (m_chart.mousePress(
                    what == Mouse::LeftDown ? ChartButton::Left : ChartButton::Middle,
                    centreOf(x, y), modifiers)) {
                chartnative::capture(m_window, true);
            }
            break;
        case Mouse::LeftUp:
        case Mouse::MiddleUp:
            record = m_chart.mouseRelease(
                what == Mouse::LeftUp ? ChartButton::Left : ChartButton::Middle, centreOf(x, y),
                modifiers);
            // With the left and middle buttons both down, letting go of one keeps the capture
            // until the other goes up too.
            if (!bButtonsDown) {
                chartnative::capture(m_window, false);
            }
            break;
        case Mouse::LeftDouble:
            m_chart.mouseDoubleClick(ChartButton::Left, centreOf(x, y));
            break;
        case Mouse::Move:
            m_chart.mouseMove(centreOf(x, y), modifiers);
            break;
        case Mouse::Leave:
            m_chart.mouseLeave();
            break;
    }
    update();
    // The owner's handler runs last, after the chart has taken the release and the repaint is
    // asked for.
    if (record && m_onRecordClicked) {
        m_onRecordClicked(*record);
    }
}

void ChartWindowWin::onWheel(int x, int y, double dNotches, unsigned modifiers) {
    m_chart.wheel(centreOf(x, y), dNotches, modifiers);
    update();
}

bool ChartWindowWin::onKey(chartnative::Key key, unsigned modifiers) {
    if (key == chartnative::Key::Escape) {
        // The object may be gone after this call, so nothing of it is touched before returning.
        close();
        return true;
    }
    const std::optional<ChartKey> chartKey = chartKeyOf(key);
    if (!chartKey) {
        return false;
    }
    const bool bTaken = m_chart.key(*chartKey, modifiers);
    update();
    return bTaken;
}

void ChartWindowWin::onContextMenu(int x, int y) {
    // Four entries, one for each menu index; the one at kSeparator keeps its empty text, which
    // makes it the separator.
    std::vector<chartnative::MenuItem> items(4);
    items[kCopyPicture].text = charttext::kCopyPicture;
    items[kSavePng].text = charttext::kSavePng;
    items[kExportVisible].text = charttext::kExportVisible;
    items[kExportVisible].bEnabled = m_chart.series() != nullptr;
    switch (chartnative::popupMenu(m_window, x, y, items)) {
        case kCopyPicture:
            copyPicture();
            break;
        case kSavePng:
            onSavePng();
            break;
        case kExportVisible:
            onExportVisible();
            break;
        default:
            break;
    }
}

void ChartWindowWin::onDpiChanged(unsigned nDpi) {
    // 96 dots per inch give 1.0 and 144 give 1.5; an unknown resolution of 0 counts as 1.0.
    const double dScale = nDpi > 0 ? nDpi / 96.0 : 1.0;
    // m_fonts draws the text and m_metrics measures it for the layout, each with fonts of its own,
    // so both must get the same scale.
    m_fonts.setScale(dScale);
    m_metrics.setScale(dScale);
    m_chart.setScale(dScale);
    // The texts' sizes changed with the fonts, even where the scale did not.
    m_chart.textsChanged();
    m_painted = 0;
    chartnative::invalidate(m_window);
}

void ChartWindowWin::onDestroyed() {
    // Cleared first, so that the owner's callback finds no window and update() does nothing.
    m_window = nullptr;
    if (m_onDestroyed) {
        m_onDestroyed();
    }
    delete this;
}

bool ChartWindowWin::paintPicture(chartwin::ChartBitmap& picture) const {
    if (!picture.resize(m_chart.width(), m_chart.pictureHeight())) {
        return false;
    }
    chartwin::GdiplusCanvas canvas(picture, m_fonts);
    if (!canvas.isValid()) {
        return false;
    }
    m_chart.paintPicture(canvas, m_chart.pictureTitle(m_path));
    return true;
}

int ChartWindowWin::savePng(const std::string& strFile) {
    chartwin::ChartBitmap picture;
    if (!paintPicture(picture)) {
        return ENOMEM;
    }
    const std::string png = picture.encodePng();
    if (png.empty()) {
        return ENOMEM;
    }
    // The file is opened only once the PNG is complete in memory; a failed picture leaves an
    // existing file as it was.
    return WriteFileWhole(strFile.c_str(), [&](OutputBuffer& out) {
        out.Append(png.data(), png.size());
        return 0;
    });
}

int ChartWindowWin::exportVisible(const std::string& strFile) {
    const LogSeries* pSeries = m_chart.series();
    if (pSeries == nullptr) {
        return EINVAL;
    }
    const auto [nFirst, nEnd] = m_chart.visibleRecords();
    return exportRecordsCsv(*pSeries, nFirst, nEnd, strFile.c_str());
}

bool ChartWindowWin::copyPicture() {
    chartwin::ChartBitmap picture;
    if (!paintPicture(picture)) {
        return false;
    }
    // Programs that paste pictures take a DIB; those that keep colours exact, a PNG.
    return chartnative::setClipboardPicture(m_window, picture.packedDib(), picture.encodePng());
}

void ChartWindowWin::onSavePng() {
    const std::string strFile = chartnative::chooseSaveName(
        m_window, charttext::kSaveTitle, proposedPictureName(m_path, "png"), "PNG", "png");
    // Empty when the dialog was cancelled, which is no failure and gets no warning.
    if (strFile.empty()) {
        return;
    }
    if (savePng(strFile) != 0) {
        chartnative::warn(m_window, chartnative::title(m_window),
                          chartText(charttext::kSaveFailed, {strFile}));
    }
}

void ChartWindowWin::onExportVisible() {
    if (m_chart.series() == nullptr) {
        return;
    }
    const std::string strFile = chartnative::chooseSaveName(
        m_window, charttext::kExportTitle,
        proposedExportName(m_path, m_chart.visibleFrom(), m_chart.visibleTo()),
        charttext::kCsvFilter, "csv");
    if (strFile.empty()) {
        return;
    }
    if (const int nError = exportVisible(strFile)) {
        chartnative::warn(m_window, chartnative::title(m_window),
                          chartExportFailureText(strFile, nError));
    }
}
