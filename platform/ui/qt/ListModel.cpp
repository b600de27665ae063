/*
 * Presents a row source to Qt as a table, without copying its cells: text is fetched when the view
 * asks. The model stores only the columns and m_nShownRows, the number of rows the view has been
 * told of, which may lag behind the source. Appended rows are caught up by Flush, either queued or
 * called directly, while ShowAllRowsAnew resets everything. Accessors check against the shown
 * count, so the source isn't asked about rows not yet announced.
 */
#include "platform/ui/qt/ListModel.h"

#include <QMetaObject>
#include <algorithm>

namespace uiqt {
namespace {

Qt::Alignment AlignmentOf(int nFormat) {
    // The low two bits hold the justification: 0 left, 1 right, 2 centre; 3 falls back to left.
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
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : m_nShownRows;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_nShownRows || index.column() >= ColumnCount() ||
        m_pSource == nullptr) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        const std::string_view text = m_pSource->CellText(index.row(), index.column());
        // The text is copied into the QString at once, so the source's view need not outlive this
        // call.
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

// An index equal to the column count appends; beyond that it returns -1 and nothing changes.
int ListModel::InsertColumn(int nIndex, const std::string& heading, int nFormat) {
    if (nIndex < 0 || nIndex > ColumnCount()) {
        return -1;
    }
    // Must come before beginInsertColumns, because Flush may send its own begin and end pair and
    // the two must not nest.
    Flush();
    beginInsertColumns(QModelIndex(), nIndex, nIndex);
    m_columns.insert(m_columns.begin() + nIndex, Column{heading, nFormat});
    endInsertColumns();
    return nIndex;
}

// The column isn't checked here; the caller must pass one in range.
void ListModel::SetHeading(int nColumn, const std::string& heading) {
    m_columns[nColumn].heading = heading;
    emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
}

void ListModel::SetHeaderFormat(int nColumn, int nFormat) {
    m_columns[nColumn].nFormat = nFormat;
    emit headerDataChanged(Qt::Horizontal, nColumn, nColumn);
}

int ListModel::SourceRows() const {
    return m_pSource != nullptr ? std::max(m_pSource->RowCount(), 0) : 0;
}

void ListModel::SetSource(RowSource* pSource) {
    m_pSource = pSource;
    ShowAllRowsAnew();
}

// The count may grow or shrink. A Flush already queued still runs afterwards, but finds nothing
// new unless rows were added since.
void ListModel::ShowAllRowsAnew() {
    beginResetModel();
    m_bFlushPending = false;
    m_nShownRows = SourceRows();
    endResetModel();
}

void ListModel::ShowAppendedRows() {
    // A burst of appends shares one queued Flush: a thousand calls before the event loop runs
    // cause one insertion.
    if (m_bFlushPending) {
        return;
    }
    m_bFlushPending = true;
    QMetaObject::invokeMethod(this, &ListModel::Flush, Qt::QueuedConnection);
}

// Clips to the shown rows: with 10 shown, 8 to 20 becomes 8 to 9.
void ListModel::RowsChanged(int nFirst, int nLast) {
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nShownRows - 1);
    if (nFirst > nLast || ColumnCount() == 0) {
        return;
    }
    emit dataChanged(index(nFirst, 0), index(nLast, ColumnCount() - 1), {Qt::DisplayRole});
}

void ListModel::PrepareRows(int nFirst, int nLast) const {
    nFirst = std::max(nFirst, 0);
    nLast = std::min(nLast, m_nShownRows - 1);
    if (m_pSource != nullptr && nFirst <= nLast) {
        m_pSource->PrepareRows(nFirst, nLast);
    }
}

RowShade ListModel::ShadeOf(int nRow) const {
    if (m_pSource == nullptr || nRow < 0 || nRow >= m_nShownRows) {
        return RowShade::None;
    }
    return m_pSource->ShadeOf(nRow);
}

QString ListModel::RowTip(int nRow) const {
    if (m_pSource == nullptr || nRow < 0 || nRow >= m_nShownRows) {
        return {};
    }
    const std::string_view tip = m_pSource->RowTip(nRow);
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
}

void ListModel::Flush() {
    m_bFlushPending = false;
    const int nRows = SourceRows();
    // Handles growth only; a source that shrank needs ShowAllRowsAnew.
    if (nRows <= m_nShownRows) {
        return;
    }
    // Qt wants the first and last new row, inclusive, before the count changes: going from 100 to
    // 103 announces 100 to 102.
    beginInsertRows(QModelIndex(), m_nShownRows, nRows - 1);
    m_nShownRows = nRows;
    endInsertRows();
}

}  // namespace uiqt
