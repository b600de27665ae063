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

enum MenuItemIndex { kCopyPicture, kSavePng, kSeparator, kExportVisible };

std::string Replace(std::string text, std::string_view mark, std::string_view by) {
    const size_t n = text.find(mark);
    if (n != std::string::npos) {
        text.replace(n, mark.size(), by);
    }
    return text;
}

ChartPoint CentreOf(int x, int y) {
    return {x + 0.5, y + 0.5};
}

std::optional<ChartKey> ChartKeyOf(chartnative::Key key) {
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

static_assert(chartnative::kShift == kChartShift && chartnative::kControl == kChartControl);

}  // namespace

ChartWindowWin::ChartWindowWin(double dScale)
    : m_fonts(dScale), m_metrics(dScale), m_chart(m_metrics) {
    m_chart.setScale(dScale);
}

ChartWindowWin* ChartWindowWin::Create(chartnative::Window hOwner) {
    if (!chartwin::StartGdiplus()) {
        return nullptr;
    }
    auto* pWindow = new (std::nothrow) ChartWindowWin(1);
    if (pWindow == nullptr) {
        return nullptr;
    }
    pWindow->m_hWnd = chartnative::CreateChartWindow(hOwner, pWindow, kWidth, kHeight);
    if (pWindow->m_hWnd == nullptr) {
        delete pWindow;
        return nullptr;
    }
    pWindow->OnDpiChanged(chartnative::DpiOf(pWindow->m_hWnd));
    int cx = 0;
    int cy = 0;
    chartnative::ClientSize(pWindow->m_hWnd, &cx, &cy);
    pWindow->OnSize(cx, cy);
    return pWindow;
}

bool ChartWindowWin::ShowTable(std::shared_ptr<const LogTable> pTable, const std::string& strPath) {
    if (!pTable) {
        return false;
    }
    m_strPath = strPath;
    chartnative::SetTitle(m_hWnd, strPath + " - " + charttext::kWindowTitleSuffix);
    if (pTable == m_pTable) {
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
    m_pTable = std::move(pTable);
    m_chart.setSeries(std::move(pSeries));
    Update();
    return true;
}

void ChartWindowWin::ShowRecord(int64_t nRecord) {
    const LogSeries* pSeries = m_chart.series();
    if (pSeries == nullptr || nRecord < 0 || static_cast<uint64_t>(nRecord) >= pSeries->size()) {
        return;
    }
    m_chart.showRecord(pSeries->positionOf(static_cast<uint32_t>(nRecord)));
    Update();
}

void ChartWindowWin::Close() {
    chartnative::Destroy(m_hWnd);
}

void ChartWindowWin::Update() {
    if (m_hWnd != nullptr && m_chart.revision() != m_nPainted) {
        chartnative::Invalidate(m_hWnd);
    }
}

void ChartWindowWin::OnPaint(chartnative::Dc hDC, int left, int top, int right, int bottom) {
    if (m_back.Width() != m_chart.width() || m_back.Height() != m_chart.height()) {
        m_nPainted = 0;
        if (!m_back.Resize(m_chart.width(), m_chart.height())) {
            chartnative::FillWhite(hDC, left, top, right, bottom);
            return;
        }
    }
    if (m_nPainted != m_chart.revision()) {
        chartwin::GdiplusCanvas canvas(m_back, m_fonts);
        m_chart.paint(canvas);
        m_nPainted = m_chart.revision();
    }
    chartnative::Blit(hDC, left, top, right, bottom, m_back.Dc());
}

void ChartWindowWin::OnSize(int cx, int cy) {
    if (cx <= 0 || cy <= 0) {
        return;
    }
    m_chart.resize(cx, cy);
    m_nPainted = 0;
    chartnative::Invalidate(m_hWnd);
}

void ChartWindowWin::OnMouse(chartnative::Mouse what, int x, int y, unsigned modifiers,
                             bool bButtonsDown) {
    using chartnative::Mouse;
    std::optional<uint32_t> record;
    switch (what) {
        case Mouse::LeftDown:
        case Mouse::MiddleDown:
            // A drag keeps the mouse until its button goes up, outside the window too.
            if (m_chart.mousePress(
                    what == Mouse::LeftDown ? ChartButton::Left : ChartButton::Middle,
                    CentreOf(x, y), modifiers)) {
                chartnative::Capture(m_hWnd, true);
            }
            break;
        case Mouse::LeftUp:
        case Mouse::MiddleUp:
            record = m_chart.mouseRelease(
                what == Mouse::LeftUp ? ChartButton::Left : ChartButton::Middle, CentreOf(x, y),
                modifiers);
            if (!bButtonsDown) {
                chartnative::Capture(m_hWnd, false);
            }
            break;
        case Mouse::LeftDouble:
            m_chart.mouseDoubleClick(ChartButton::Left, CentreOf(x, y));
            break;
        case Mouse::Move:
            m_chart.mouseMove(CentreOf(x, y), modifiers);
            break;
        case Mouse::Leave:
            m_chart.mouseLeave();
            break;
    }
    Update();
    if (record && m_onRecordClicked) {
        m_onRecordClicked(*record);
    }
}

void ChartWindowWin::OnWheel(int x, int y, double dNotches, unsigned modifiers) {
    m_chart.wheel(CentreOf(x, y), dNotches, modifiers);
    Update();
}

bool ChartWindowWin::OnKey(chartnative::Key key, unsigned modifiers) {
    if (key == chartnative::Key::Escape) {
        Close();
        return true;
    }
    const std::optional<ChartKey> chartKey = ChartKeyOf(key);
    if (!chartKey) {
        return false;
    }
    const bool bTaken = m_chart.key(*chartKey, modifiers);
    Update();
    return bTaken;
}

void ChartWindowWin::OnContextMenu(int x, int y) {
    std::vector<chartnative::MenuItem> items(4);
    items[kCopyPicture].text = charttext::kCopyPicture;
    items[kSavePng].text = charttext::kSavePng;
    items[kExportVisible].text = charttext::kExportVisible;
    items[kExportVisible].bEnabled = m_chart.series() != nullptr;
    switch (chartnative::PopupMenu(m_hWnd, x, y, items)) {
        case kCopyPicture:
            CopyPicture();
            break;
        case kSavePng:
            OnSavePng();
            break;
        case kExportVisible:
            OnExportVisible();
            break;
        default:
            break;
    }
}

void ChartWindowWin::OnDpiChanged(unsigned nDpi) {
    const double dScale = nDpi > 0 ? nDpi / 96.0 : 1.0;
    m_fonts.SetScale(dScale);
    m_metrics.SetScale(dScale);
    m_chart.setScale(dScale);
    // The texts' sizes changed with the fonts, even where the scale did not.
    m_chart.textsChanged();
    m_nPainted = 0;
    chartnative::Invalidate(m_hWnd);
}

void ChartWindowWin::OnDestroyed() {
    m_hWnd = nullptr;
    if (m_onDestroyed) {
        m_onDestroyed();
    }
    delete this;
}

bool ChartWindowWin::PaintPicture(chartwin::ChartBitmap& picture) const {
    if (!picture.Resize(m_chart.width(), m_chart.pictureHeight())) {
        return false;
    }
    chartwin::GdiplusCanvas canvas(picture, m_fonts);
    if (!canvas.IsValid()) {
        return false;
    }
    m_chart.paintPicture(canvas, m_chart.pictureTitle(m_strPath));
    return true;
}

int ChartWindowWin::SavePng(const std::string& strFile) {
    chartwin::ChartBitmap picture;
    if (!PaintPicture(picture)) {
        return ENOMEM;
    }
    const std::string png = picture.EncodePng();
    if (png.empty()) {
        return ENOMEM;
    }
    return WriteFileWhole(strFile.c_str(), [&](OutputBuffer& out) {
        out.Append(png.data(), png.size());
        return 0;
    });
}

int ChartWindowWin::ExportVisible(const std::string& strFile) {
    const LogSeries* pSeries = m_chart.series();
    if (pSeries == nullptr) {
        return EINVAL;
    }
    const auto [nFirst, nEnd] = m_chart.visibleRecords();
    return exportRecordsCsv(*pSeries, nFirst, nEnd, strFile.c_str());
}

bool ChartWindowWin::CopyPicture() {
    chartwin::ChartBitmap picture;
    if (!PaintPicture(picture)) {
        return false;
    }
    // Programs that paste pictures take a DIB; those that keep colours exact, a PNG.
    return chartnative::SetClipboardPicture(m_hWnd, picture.PackedDib(), picture.EncodePng());
}

void ChartWindowWin::OnSavePng() {
    const std::string strFile = chartnative::ChooseSaveName(
        m_hWnd, charttext::kSaveTitle, proposedPictureName(m_strPath, "png"), "PNG", "png");
    if (strFile.empty()) {
        return;
    }
    if (SavePng(strFile) != 0) {
        chartnative::Warn(m_hWnd, chartnative::Title(m_hWnd),
                          Replace(charttext::kSaveFailed, "%1", strFile));
    }
}

void ChartWindowWin::OnExportVisible() {
    if (m_chart.series() == nullptr) {
        return;
    }
    const std::string strFile = chartnative::ChooseSaveName(
        m_hWnd, charttext::kExportTitle,
        proposedExportName(m_strPath, m_chart.visibleFrom(), m_chart.visibleTo()),
        charttext::kCsvFilter, "csv");
    if (strFile.empty()) {
        return;
    }
    if (const int nError = ExportVisible(strFile)) {
        chartnative::Warn(m_hWnd, chartnative::Title(m_hWnd),
                          chartExportFailureText(strFile, nError));
    }
}
