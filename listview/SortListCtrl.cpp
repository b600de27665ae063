#include "listview/SortListCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <string>
#include <vector>

#include "platform/os/Memory.h"
#include "platform/os/Strings.h"

namespace {

// Position of the first byte c at or after nFrom, stepping over whole characters of the
// locale's multibyte encoding; -1 when there is none.
int FindChar(LPCSTR psz, int nLength, int nFrom, char c) {
    std::mbstate_t state{};
    int nPos = nFrom;
    while (nPos >= 0 && nPos < nLength) {
        if (psz[nPos] == c) {
            return nPos;
        }
        const size_t nStep = std::mbrlen(psz + nPos, static_cast<size_t>(nLength - nPos), &state);
        if (nStep == static_cast<size_t>(-1) || nStep == static_cast<size_t>(-2) || nStep == 0) {
            state = std::mbstate_t{};
            ++nPos;
        } else {
            nPos += static_cast<int>(nStep);
        }
    }
    return -1;
}

// Rows of up to this many columns gather their texts without a heap allocation.
constexpr int kMaxInlineColumns = 16;

RowTexts* BlockOfArray(LPSTR* ppszTexts) {
    return reinterpret_cast<RowTexts*>(reinterpret_cast<char*>(ppszTexts) - sizeof(RowTexts));
}

}  // namespace

BEGIN_MESSAGE_MAP(CSortListCtrl, CListCtrl)
ON_NOTIFY_REFLECT(LVN_COLUMNCLICK, OnColumnClick)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CSortListCtrl::CSortListCtrl() : m_nColumns(0), m_nSortColumn(-1), m_bAscending(1) {}

CSortListCtrl::~CSortListCtrl() = default;

void CSortListCtrl::PreSubclassWindow() {
    SetRowSource(&m_rows);
    CListCtrl::PreSubclassWindow();
    CHeaderCtrl* pHeader = GetHeaderCtrl();
    m_wndHeader.SubclassWindow(pHeader != nullptr ? pHeader->m_hWnd : nullptr);
}

BOOL CSortListCtrl::SetColumns(const CString& strSpec) {
    const LPCSTR psz = strSpec.GetString();
    const int nLength = strSpec.GetLength();
    int nStart = 0;
    for (;;) {
        const int nComma = FindChar(psz, nLength, nStart, ',');
        if (nComma < 0) {
            return TRUE;
        }
        const std::string name(psz + nStart, static_cast<size_t>(nComma - nStart));
        int nEnd = FindChar(psz, nLength, nComma + 1, ';');
        if (nEnd < 0) {
            nEnd = nLength;
        }
        const std::string width(psz + nComma + 1, static_cast<size_t>(nEnd - nComma - 1));
        // Widths come as at 96 dots per inch: the list's own scale makes them wider.
        int nWidth = std::atoi(width.c_str());
        if (nWidth > 0) {
            nWidth = AfxScaleToWindow(m_hWnd, nWidth);
        }
        const int nIndex = m_nColumns;
        ++m_nColumns;
        m_headings.push_back(name);
        if (InsertColumn(nIndex, name.c_str(), LVCFMT_LEFT, nWidth) == -1) {
            return FALSE;
        }
        nStart = nEnd + 1;
    }
}

int CSortListCtrl::AddRowTexts(const LPCSTR* ppszTexts, int nTexts) {
    // A row needs a place for its first text; with no column there is none.
    if (m_nColumns < 1) {
        return -1;
    }
    auto textAt = [&](int i) -> LPCSTR {
        return i < nTexts && ppszTexts[i] != nullptr ? ppszTexts[i] : "";
    };
    const int nRow = InsertItem(GetItemCount(), textAt(0));
    if (nRow < 0) {
        return -1;
    }
    // One block per row: the RowTexts, its array of pointers, then the texts.
    LPCSTR texts[kMaxInlineColumns];
    size_t lengths[kMaxInlineColumns];
    std::vector<LPCSTR> moreTexts;
    std::vector<size_t> moreLengths;
    LPCSTR* pTexts = texts;
    size_t* pLengths = lengths;
    if (m_nColumns > kMaxInlineColumns) {
        moreTexts.resize(static_cast<size_t>(m_nColumns));
        moreLengths.resize(static_cast<size_t>(m_nColumns));
        pTexts = moreTexts.data();
        pLengths = moreLengths.data();
    }
    size_t nBytes = sizeof(RowTexts) + sizeof(LPSTR) * static_cast<size_t>(m_nColumns);
    for (int i = 0; i < m_nColumns; ++i) {
        pTexts[i] = textAt(i);
        pLengths[i] = static_cast<size_t>(lstrlenA(pTexts[i]));
        nBytes += pLengths[i] + 1;
    }
    char* pBlock = static_cast<char*>(m_rowArena.Allocate(nBytes));
    if (pBlock == nullptr) {
        return nRow;  // out of memory: the row stands without texts to sort by
    }
    auto* ppszCopies = reinterpret_cast<LPSTR*>(pBlock + sizeof(RowTexts));
    char* pNext = reinterpret_cast<char*>(ppszCopies + m_nColumns);
    for (int i = 0; i < m_nColumns; ++i) {
        if (i > 0) {
            SetItemText(nRow, i, pTexts[i]);
        }
        ppszCopies[i] = pNext;
        std::memcpy(pNext, pTexts[i], pLengths[i] + 1);
        pNext += pLengths[i] + 1;
    }
    AttachRowTexts(nRow, ppszCopies);
    return nRow;
}

void CSortListCtrl::AttachRowTexts(int nRow, LPSTR* ppszTexts) {
    RowTexts* pRowTexts = new (BlockOfArray(ppszTexts)) RowTexts{ppszTexts, 0};
    if (!SetItemData(nRow, reinterpret_cast<DWORD_PTR>(pRowTexts))) {
        // No row holds the block, so nobody else would release it.
        RowTextsArena::Release(pRowTexts);
    }
}

void CSortListCtrl::FreeRowTexts(int nRow) {
    auto* pRowTexts = reinterpret_cast<RowTexts*>(GetItemData(nRow));
    if (pRowTexts == nullptr) {
        return;
    }
    pRowTexts->~RowTexts();
    RowTextsArena::Release(pRowTexts);
    SetItemData(nRow, 0);
}

void CSortListCtrl::FreeAllRowTexts() {
    // Records shown from a table have no texts of their own to free. Asking each of tens of
    // millions of rows for its item data anyway kept a closed window's process for seconds.
    if ((GetStyle() & LVS_OWNERDATA) != 0) {
        return;
    }
    for (int i = 0; i < GetItemCount(); ++i) {
        FreeRowTexts(i);
    }
}

BOOL CSortListCtrl::DeleteAllRows() {
    FreeAllRowTexts();
    return DeleteAllItems();
}

void CSortListCtrl::OnDestroy() {
    FreeAllRowTexts();
    m_rows.SetTable(nullptr);
    CListCtrl::OnDestroy();
}

BOOL CSortListCtrl::SetRecords(std::shared_ptr<const LogTable> pTable) {
    m_rows.SetTable(std::move(pTable));
    m_nSortColumn = m_rows.SortColumn();
    m_bAscending = m_rows.IsAscending() ? TRUE : FALSE;
    m_wndHeader.SetSortMark(m_nSortColumn, m_bAscending);
    SetItemCountEx(m_rows.RowCount());
    return TRUE;
}
