// The rows and columns of a list window, kept in storage of our own and shown through
// Qt's model interface. Row texts live in large chunks, one run of zero-terminated texts
// per row, so a row costs its texts and 16 bytes. Appended rows are announced to the view
// in one batch when control returns to the event loop (or before any other change), as
// announcing rows one at a time costs time in proportion to the rows already there.
#pragma once

#include <cstdint>
#include <cstdlib>

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/os/Types.h"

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

    // Gives the cell's text into szBuffer (nBuffer bytes), or a text of its own that stays
    // until the next call.
    using TextSource =
        std::function<std::string_view(int nRow, int nColumn, char* pszBuffer, int nBuffer)>;
    void SetOwnerData(TextSource source);
    bool IsOwnerData() const { return static_cast<bool>(m_textSource); }
    // Owner-data: the number of rows, announced to the view as new contents.
    void SetItemCount(int nCount);
    // Owner-data: the texts of rows nFirst..nLast may have changed.
    void RowsChanged(int nFirst, int nLast);
    // Rows nFirst..nLast are about to be painted: their texts may be made at once.
    using Prepare = std::function<void(int nFirst, int nLast)>;
    void SetPrepare(Prepare prepare) { m_prepare = std::move(prepare); }
    void PrepareRows(int nFirst, int nLast) const {
        if (m_prepare) {
            m_prepare(nFirst, nLast);
        }
    }

    int RowCount() const { return IsOwnerData() ? m_nItemCount : static_cast<int>(m_rows.size()); }
    // Appends a row whose first text is `first` and whose other texts are empty; gives
    // its index, or -1 when the list holds as many rows as an index can name.
    int AppendRow(std::string_view first);
    BOOL SetText(int nRow, int nColumn, std::string_view text);
    // The text of a cell; empty for a cell outside the list.
    std::string_view Text(int nRow, int nColumn) const;
    BOOL SetRowData(int nRow, LPARAM lParam);
    BOOL GetRowData(int nRow, LPARAM* pParam) const;
    void DeleteAllRows();
    // Puts the rows in the order given: order[i] is the old position of the new row i.
    void Reorder(const std::vector<int>& order);

    // Tells the view about rows appended since it last heard.
    void Flush();

private:
    struct Column {
        std::string heading;
        int nFormat;
    };
    struct Row {
        LPARAM lParam;
        uint32_t nChunk;
        uint32_t nOffset;
    };

    const char* BlockOf(const Row& row) const;
    size_t BlockLength(const char* pBlock) const;
    // Changes one text of the row at the end of the storage where it lies; false when
    // the row is elsewhere or would not fit.
    bool SetTextInPlace(int nRow, int nColumn, std::string_view text);
    // Copies the row's texts, with column nColumn replaced, into fresh storage.
    void RewriteRow(int nRow, int nInsertColumn, int nColumn, std::string_view text);
    char* Allocate(size_t nBytes, uint32_t* pChunk, uint32_t* pOffset);
    void ScheduleFlush();
    void CompactIfWasteful();

    std::vector<Column> m_columns;
    std::vector<Row> m_rows;
    struct ChunkFree {
        void operator()(char* p) const { std::free(p); }
    };
    std::vector<std::unique_ptr<char[], ChunkFree>> m_chunks;
    std::vector<size_t> m_chunkSizes;
    size_t m_nUsedInLast = 0;
    // Offset in the last chunk of the block allocated last, which alone may grow in place.
    size_t m_nLastOffset = SIZE_MAX;
    size_t m_nLiveBytes = 0;
    size_t m_nDeadBytes = 0;
    int m_nShownRows = 0;
    bool m_bFlushPending = false;

    TextSource m_textSource;
    Prepare m_prepare;
    int m_nItemCount = 0;
    // The last text asked of the source; a view reads each text before asking another.
    mutable char m_szText[512] = {};
};

}  // namespace uiqt
