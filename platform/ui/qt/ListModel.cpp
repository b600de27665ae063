#include "platform/ui/qt/ListModel.h"

#include <sys/mman.h>

#include <QMetaObject>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace uiqt {
namespace {

// Texts live in chunks of one huge page each: a million rows fill some fifty of them, where
// small pages would cost a fault every 4 KiB of fresh memory.
constexpr size_t kChunkSize = 2 * 1024 * 1024;

char* NewChunk(size_t nSize) {
    void* p = std::aligned_alloc(kChunkSize, nSize);
    if (p != nullptr) {
        madvise(p, nSize, MADV_HUGEPAGE);  // a hint: small pages serve where the kernel says no
    }
    return static_cast<char*>(p);
}

Qt::Alignment AlignmentOf(int nFormat) {
    switch (nFormat & 3) {
        case 1:
            return Qt::AlignRight | Qt::AlignVCenter;
        case 2:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

ListModel::ListModel(QObject* pParent) : QAbstractTableModel(pParent) {}

ListModel::~ListModel() = default;

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_nShownRows;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nShownRows || index.column() >= ColumnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const std::string_view text = Text(index.row(), index.column());
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(AlignmentOf(m_columns[index.column()].nFormat));
    }
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return QString::fromUtf8(m_columns[section].heading.c_str());
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(AlignmentOf(m_columns[section].nFormat));
    }
    return {};
}

int ListModel::InsertColumn(int nIndex, const std::string& heading, int nFormat) {
    if (nIndex < 0 || nIndex > ColumnCount()) {
        return -1;
    }
    Flush();
    beginInsertColumns(QModelIndex(), nIndex, nIndex);
    m_columns.insert(m_columns.begin() + nIndex, Column{heading, nFormat});
    // Existing rows get an empty text in the new column.
    for (int nRow = 0; nRow < static_cast<int>(m_rows.size()); ++nRow) {
        RewriteRow(nRow, nIndex, -1, {});
    }
    endInsertColumns();
    return nIndex;
}

void ListModel::SetHeading(int nColumn, const std::string& heading) {
    m_columns[nColumn].heading = heading;
    emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
}

void ListModel::SetHeaderFormat(int nColumn, int nFormat) {
    m_columns[nColumn].nFormat = nFormat;
    emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
}

const char* ListModel::BlockOf(const Row& row) const {
    return m_chunks[row.nChunk].get() + row.nOffset;
}

size_t ListModel::BlockLength(const char* pBlock) const {
    const char* p = pBlock;
    for (int i = 0; i < ColumnCount(); ++i) {
        p += std::strlen(p) + 1;
    }
    return static_cast<size_t>(p - pBlock);
}

char* ListModel::Allocate(size_t nBytes, uint32_t* pChunk, uint32_t* pOffset) {
    if (m_chunks.empty() || m_chunkSizes.back() - m_nUsedInLast < nBytes) {
        const size_t nSize =
            (std::max(kChunkSize, nBytes) + kChunkSize - 1) / kChunkSize * kChunkSize;
        char* pChunk = NewChunk(nSize);
        if (pChunk == nullptr) {
            throw std::bad_alloc();
        }
        m_chunks.emplace_back(pChunk);
        m_chunkSizes.push_back(nSize);
        m_nUsedInLast = 0;
    }
    *pChunk = static_cast<uint32_t>(m_chunks.size() - 1);
    *pOffset = static_cast<uint32_t>(m_nUsedInLast);
    m_nLastOffset = m_nUsedInLast;
    m_nUsedInLast += nBytes;
    return m_chunks.back().get() + *pOffset;
}

void ListModel::SetOwnerData(TextSource source) {
    beginResetModel();
    m_textSource = std::move(source);
    m_nItemCount = 0;
    m_nShownRows = 0;
    endResetModel();
}

void ListModel::SetItemCount(int nCount) {
    beginResetModel();
    m_nItemCount = std::max(nCount, 0);
    m_nShownRows = m_nItemCount;
    endResetModel();
}

void ListModel::RowsChanged(int nFirst, int nLast) {
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nShownRows - 1);
    if (nFirst > nLast || ColumnCount() == 0) {
        return;
    }
    emit dataChanged(index(nFirst, 0), index(nLast, ColumnCount() - 1), {Qt::DisplayRole});
}

int ListModel::AppendRow(std::string_view first) {
    if (IsOwnerData()) {
        return -1;
    }
    if (m_rows.size() >= static_cast<size_t>(INT_MAX)) {
        return -1;
    }
    const size_t nBytes = first.size() + 1 + (ColumnCount() > 1 ? ColumnCount() - 1 : 0);
    Row row{0, 0, 0};
    char* p = Allocate(nBytes, &row.nChunk, &row.nOffset);
    std::memset(p, 0, nBytes);
    std::memcpy(p, first.data(), first.size());
    m_nLiveBytes += nBytes;
    m_rows.push_back(row);
    ScheduleFlush();
    return static_cast<int>(m_rows.size() - 1);
}

bool ListModel::SetTextInPlace(int nRow, int nColumn, std::string_view text) {
    // Only the last row written can grow where it is: the row being appended.
    const Row& row = m_rows[nRow];
    if (row.nChunk + 1 != m_chunks.size()) {
        return false;
    }
    if (row.nOffset != m_nLastOffset) {
        return false;
    }
    char* pBlock = m_chunks[row.nChunk].get() + row.nOffset;
    const size_t nOldBytes = m_nUsedInLast - row.nOffset;
    char* pCell = pBlock;
    for (int i = 0; i < nColumn; ++i) {
        pCell += std::strlen(pCell) + 1;
    }
    const size_t nOldLength = std::strlen(pCell);
    const size_t nNewBytes = nOldBytes - nOldLength + text.size();
    if (row.nOffset + nNewBytes > m_chunkSizes.back()) {
        return false;
    }
    char* pSuffix = pCell + nOldLength + 1;
    const size_t nSuffixBytes = static_cast<size_t>(pBlock + nOldBytes - pSuffix);
    std::memmove(pCell + text.size() + 1, pSuffix, nSuffixBytes);
    std::memcpy(pCell, text.data(), text.size());
    pCell[text.size()] = '\0';
    m_nUsedInLast = row.nOffset + nNewBytes;
    m_nLiveBytes = m_nLiveBytes - nOldBytes + nNewBytes;
    return true;
}

void ListModel::RewriteRow(int nRow, int nInsertColumn, int nColumn, std::string_view text) {
    Row& row = m_rows[nRow];
    const char* pOld = BlockOf(row);
    // Texts of the row as they will be; the old block stays readable until copied.
    const int nOldColumns = nInsertColumn >= 0 ? ColumnCount() - 1 : ColumnCount();
    std::vector<std::string_view> texts;
    texts.reserve(ColumnCount());
    const char* p = pOld;
    for (int i = 0; i < nOldColumns; ++i) {
        const size_t nLength = std::strlen(p);
        texts.emplace_back(p, nLength);
        p += nLength + 1;
    }
    const size_t nOldBytes = static_cast<size_t>(p - pOld);
    if (nInsertColumn >= 0) {
        texts.insert(texts.begin() + nInsertColumn, std::string_view{});
    }
    if (nColumn >= 0) {
        texts[nColumn] = text;
    }
    size_t nNewBytes = 0;
    for (const auto& t : texts) {
        nNewBytes += t.size() + 1;
    }
    std::string joined;
    joined.reserve(nNewBytes);
    for (const auto& t : texts) {
        joined.append(t);
        joined.push_back('\0');
    }
    // The row being filled is normally the last one written: rewrite it where it is.
    const bool bAtEnd = row.nChunk + 1 == m_chunks.size() &&
                        row.nOffset + nOldBytes == m_nUsedInLast &&
                        row.nOffset + nNewBytes <= m_chunkSizes.back();
    if (bAtEnd) {
        m_nUsedInLast = row.nOffset;
    } else {
        m_nDeadBytes += nOldBytes;
    }
    m_nLiveBytes = m_nLiveBytes - nOldBytes + nNewBytes;
    char* pNew = Allocate(nNewBytes, &row.nChunk, &row.nOffset);
    std::memcpy(pNew, joined.data(), nNewBytes);
}

BOOL ListModel::SetText(int nRow, int nColumn, std::string_view text) {
    if (IsOwnerData() || nRow < 0 || nRow >= RowCount() || nColumn < 0 ||
        nColumn >= ColumnCount()) {
        return FALSE;
    }
    if (!SetTextInPlace(nRow, nColumn, text)) {
        RewriteRow(nRow, -1, nColumn, text);
        CompactIfWasteful();
    }
    if (nRow < m_nShownRows) {
        const QModelIndex cell = index(nRow, nColumn);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
    return TRUE;
}

std::string_view ListModel::Text(int nRow, int nColumn) const {
    if (nRow < 0 || nRow >= RowCount() || nColumn < 0 || nColumn >= ColumnCount()) {
        return {};
    }
    if (IsOwnerData()) {
        m_szText[0] = '\0';
        return m_textSource(nRow, nColumn, m_szText, static_cast<int>(sizeof m_szText));
    }
    const char* p = BlockOf(m_rows[nRow]);
    for (int i = 0; i < nColumn; ++i) {
        p += std::strlen(p) + 1;
    }
    return std::string_view(p);
}

BOOL ListModel::SetRowData(int nRow, LPARAM lParam) {
    if (IsOwnerData() || nRow < 0 || nRow >= RowCount()) {
        return FALSE;
    }
    m_rows[nRow].lParam = lParam;
    return TRUE;
}

BOOL ListModel::GetRowData(int nRow, LPARAM* pParam) const {
    if (nRow < 0 || nRow >= RowCount()) {
        return FALSE;
    }
    if (IsOwnerData()) {
        *pParam = 0;
        return TRUE;
    }
    *pParam = m_rows[nRow].lParam;
    return TRUE;
}

void ListModel::DeleteAllRows() {
    if (IsOwnerData()) {
        SetItemCount(0);
        return;
    }
    beginResetModel();
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_chunks.clear();
    m_chunkSizes.clear();
    m_nUsedInLast = 0;
    m_nLastOffset = SIZE_MAX;
    m_nLiveBytes = 0;
    m_nDeadBytes = 0;
    m_nShownRows = 0;
    endResetModel();
}

void ListModel::Reorder(const std::vector<int>& order) {
    if (IsOwnerData()) {
        return;
    }
    Flush();
    emit layoutAboutToBeChanged();
    std::vector<int> newPosition(order.size());
    std::vector<Row> rows(m_rows.size());
    for (size_t i = 0; i < order.size(); ++i) {
        rows[i] = m_rows[order[i]];
        newPosition[order[i]] = static_cast<int>(i);
    }
    m_rows.swap(rows);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& idx : before) {
        after.append(index(newPosition[idx.row()], idx.column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void ListModel::ScheduleFlush() {
    if (m_bFlushPending) {
        return;
    }
    m_bFlushPending = true;
    QMetaObject::invokeMethod(this, &ListModel::Flush, Qt::QueuedConnection);
}

void ListModel::Flush() {
    m_bFlushPending = false;
    if (RowCount() <= m_nShownRows) {
        return;
    }
    beginInsertRows(QModelIndex(), m_nShownRows, RowCount() - 1);
    m_nShownRows = RowCount();
    endInsertRows();
}

void ListModel::CompactIfWasteful() {
    if (m_nDeadBytes < kChunkSize || m_nDeadBytes < m_nLiveBytes) {
        return;
    }
    decltype(m_chunks) oldChunks;
    oldChunks.swap(m_chunks);
    m_chunkSizes.clear();
    m_nUsedInLast = 0;
    for (Row& row : m_rows) {
        const char* pOld = oldChunks[row.nChunk].get() + row.nOffset;
        const size_t nBytes = BlockLength(pOld);
        char* pNew = Allocate(nBytes, &row.nChunk, &row.nOffset);
        std::memcpy(pNew, pOld, nBytes);
    }
    m_nDeadBytes = 0;
}

}  // namespace uiqt
