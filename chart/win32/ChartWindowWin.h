// The chart's window on Windows: a top-level window of its own class (ChartNative.cpp),
// owned by the dialog that opened it, drawing a LogChart through GDI+ into a back bitmap
// that the window copies to the screen. The object owns itself: it ends with its window
// (its close box, Escape, or close()).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "chart/LogChart.h"
#include "chart/win32/ChartNative.h"
#include "chart/win32/GdiplusCanvas.h"
#include "datalog/LogTable.h"

class ChartWindowWin final : private chartnative::Events {
public:
    // A new, hidden chart window owned by hOwner (may be null); null when none could be made.
    static ChartWindowWin* create(chartnative::Window hOwner);

    // Shows pTable, listed from the UTF-8 path strPath (the title, the names proposed); the
    // table already shown keeps its view. False when there is no memory for the chart.
    bool showTable(std::shared_ptr<const LogTable> pTable, const std::string& strPath);
    // Highlights the record at file index nRecord; nothing for an index outside the table.
    void showRecord(int64_t nRecord);
    void setOnRecordClicked(std::function<void(int64_t nRecord)> onRecordClicked) {
        m_onRecordClicked = std::move(onRecordClicked);
    }
    // Called once as the window is destroyed, before the object goes.
    void setOnDestroyed(std::function<void()> onDestroyed) {
        m_onDestroyed = std::move(onDestroyed);
    }
    void close();

    chartnative::Window GetSafeHwnd() const { return m_window; }
    const LogChart& chart() const { return m_chart; }
    const std::string& Path() const { return m_path; }
    // The pixels the window showed when it last painted, and whether that shows the chart
    // as it is now.
    const chartwin::ChartBitmap& backBuffer() const { return m_back; }
    bool isPainted() const { return m_painted == m_chart.revision(); }

    // The picture of the view (a title line, no cursor) to a file and the clipboard, the
    // visible records to a CSV file: 0 or the errno of the failure. The menu's items ask for
    // the name, then call these.
    int savePng(const std::string& strFile);
    int exportVisible(const std::string& strFile);
    bool copyPicture();

private:
    explicit ChartWindowWin(double dScale);
    ~ChartWindowWin() override = default;

    void onPaint(chartnative::Dc hDC, int left, int top, int right, int bottom) override;
    void onSize(int cx, int cy) override;
    void onMouse(chartnative::Mouse what, int x, int y, unsigned modifiers,
                 bool bButtonsDown) override;
    void onWheel(int x, int y, double dNotches, unsigned modifiers) override;
    bool onKey(chartnative::Key key, unsigned modifiers) override;
    void onContextMenu(int x, int y) override;
    void onDpiChanged(unsigned nDpi) override;
    void onDestroyed() override;

    void onSavePng();
    void onExportVisible();
    // Repaints when what the chart draws changed since the last paint.
    void update();
    bool paintPicture(chartwin::ChartBitmap& picture) const;

    chartnative::Window m_window = nullptr;
    chartwin::ChartFonts m_fonts;
    chartwin::GdiplusTextMetrics m_metrics;
    LogChart m_chart;
    chartwin::ChartBitmap m_back;
    uint64_t m_painted = 0;
    std::string m_path;
    std::shared_ptr<const LogTable> m_table;
    std::function<void(int64_t)> m_onRecordClicked;
    std::function<void()> m_onDestroyed;
};

// The owner's chart window, or null: for the tests, which drive it as a user would.
ChartWindowWin* findLogChartWindow(const void* owner);
