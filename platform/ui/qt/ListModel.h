// The columns of a list window and Qt's model interface over its row source. The model
// keeps no row: a cell's text is asked of the source when the view paints it. Rows appended
// to the source are announced to the view in one batch when control returns to the event
// loop (or before any other change), as announcing rows one at a time costs time in
// proportion to the rows already there.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "platform/ui/RowSource.h"

namespace uiqt {

class ListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ListModel(QObject* pParent = nullptr);
    ~ListModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int ColumnCount() const { return static_cast<int>(m_columns.size()); }
    // Gives the new column's index, or -1 for a position outside 0..ColumnCount().
    int InsertColumn(int nIndex, const std::string& heading, int nFormat);
    const std::string& Heading(int nColumn) const { return m_columns[nColumn].heading; }
    void SetHeading(int nColumn, const std::string& heading);
    int HeaderFormat(int nColumn) const { return m_columns[nColumn].nFormat; }
    void SetHeaderFormat(int nColumn, int nFormat);

    // The rows from now on (nullptr: none), shown anew.
    void SetSource(RowSource* pSource);
    // Every row may have changed, and their number.
    void ShowAllRowsAnew();
    // Rows were appended to the source: announced at the next return to the event loop.
    void ShowAppendedRows();
    // The texts of rows nFirst..nLast changed.
    void RowsChanged(int nFirst, int nLast);
    // Rows nFirst..nLast are about to be painted: their texts may be made at once.
    void PrepareRows(int nFirst, int nLast) const;
    // How a shown row stands out, and why (empty: no tip); asked of the source for rows in
    // view, after PrepareRows. A row outside the shown ones is plain.
    RowShade ShadeOf(int nRow) const;
    QString RowTip(int nRow) const;

    // Tells the view about rows appended since it last heard.
    void Flush();

private:
    struct Column {
        std::string heading;
        int nFormat;
    };

    int SourceRows() const;

    std::vector<Column> m_columns;
    RowSource* m_pSource = nullptr;
    int m_nShownRows = 0;
    bool m_bFlushPending = false;
};

}  // namespace uiqt
