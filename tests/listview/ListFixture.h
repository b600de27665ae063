// A shown sortable list on a parent window with an object, as in the log window.
#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "listview/SortListCtrl.h"
#include "platform/ui/qt/WindowLink.h"

inline constexpr const char* kLogColumns =
    "TimeT,70;Date time,130;AL Q P E,60;Last Value,90;Max Value,90;Min Value,90;Avg Value,90";
inline constexpr int kListId = 1001;

// The parent counts the column clicks that reach its own map.
class CParentWindow : public CWnd {
public:
    int m_nColumnClicksSeen = 0;
    void OnListColumnClick(NMHDR*, LRESULT*) { ++m_nColumnClicksSeen; }
    DECLARE_MESSAGE_MAP()
};

class ListTest : public testing::Test {
protected:
    void SetUp() override {
        m_pParentWidget = std::make_unique<QWidget>();
        m_pParentWidget->resize(700, 300);
        ASSERT_TRUE(m_parent.Attach(uiqt::ToHwnd(m_pParentWidget.get())));
        ASSERT_TRUE(m_list.Create(LVS_REPORT, RECT{0, 0, 680, 280}, &m_parent, kListId));
        m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    }
    void TearDown() override {
        if (m_list.m_hWnd != nullptr) {
            m_list.DestroyWindow();
        }
        m_parent.Detach();
    }

    std::vector<std::string> Column(int nColumn) {
        std::vector<std::string> texts;
        char buffer[256];
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            m_list.GetItemText(i, nColumn, buffer, sizeof buffer);
            texts.emplace_back(buffer);
        }
        return texts;
    }
    // The texts of the row copies, which must follow the shown rows.
    std::vector<std::string> CopiedColumn(int nColumn) {
        std::vector<std::string> texts;
        for (int i = 0; i < m_list.GetItemCount(); ++i) {
            const auto* pRow = reinterpret_cast<const RowTexts*>(m_list.GetItemData(i));
            texts.emplace_back(pRow != nullptr ? pRow->ppszTexts[nColumn] : "<none>");
        }
        return texts;
    }

    std::unique_ptr<QWidget> m_pParentWidget;
    CParentWindow m_parent;
    CSortListCtrl m_list;
};
