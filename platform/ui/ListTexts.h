// The rows of a list that is given its texts one by one (InsertItem, SetItemText), kept for
// the list by the class library whatever window shows them, and handed to that window as its
// row source. A row's texts live in large chunks, one run of zero-terminated texts per row,
// so a row costs its texts and 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/Types.h"
#include "platform/ui/RowSource.h"

class ListTexts final : public RowSource {
public:
    ListTexts();
    ~ListTexts();
    ListTexts(const ListTexts&) = delete;
    ListTexts& operator=(const ListTexts&) = delete;

    int RowCount() const override { return static_cast<int>(m_rows.size()); }
    std::string_view CellText(int nRow, int nColumn) override { return Text(nRow, nColumn); }

    int ColumnCount() const { return m_nColumns; }
    // Every row gets an empty text at nIndex (0..ColumnCount()). Throws std::bad_alloc, with
    // the column there and no row left.
    void InsertColumn(int nIndex);
    // Appends a row whose first text is first and whose other texts are empty; gives its
    // index, or -1 when the rows are as many as an index can name or there is no column.
    // Throws std::bad_alloc.
    int AppendRow(std::string_view first);
    // False for a cell outside the rows. Throws std::bad_alloc.
    bool SetText(int nRow, int nColumn, std::string_view text);
    // The text of a cell; empty for a cell outside the rows.
    std::string_view Text(int nRow, int nColumn) const;
    bool SetRowData(int nRow, LPARAM lParam);
    // 0 for a row outside the rows.
    LPARAM RowData(int nRow) const;
    void Clear();
    // Puts the rows in the order given: order[i] is the old position of the new row i.
    // Throws std::bad_alloc, with the rows as they were.
    void Reorder(const std::vector<int>& order);

private:
    struct Row {
        LPARAM lParam;
        uint32_t nChunk;
        uint32_t nOffset;
    };
    struct ChunkFree {
        void operator()(char* p) const;
    };

    const char* BlockOf(const Row& row) const;
    size_t BlockLength(const char* pBlock) const;
    // Changes one text of the row at the end of the storage where it lies; false when the
    // row is elsewhere or would not fit.
    bool SetTextInPlace(int nRow, int nColumn, std::string_view text);
    // Copies the row's texts, with column nColumn replaced, into fresh storage.
    void RewriteRow(int nRow, int nInsertColumn, int nColumn, std::string_view text);
    char* Allocate(size_t nBytes, uint32_t* pChunk, uint32_t* pOffset);
    void CompactIfWasteful();

    int m_nColumns = 0;
    std::vector<Row> m_rows;
    std::vector<std::unique_ptr<char[], ChunkFree>> m_chunks;
    std::vector<size_t> m_chunkSizes;
    size_t m_nUsedInLast = 0;
    // Offset in the last chunk of the block allocated last, which alone may grow in place.
    size_t m_nLastOffset = SIZE_MAX;
    size_t m_nLiveBytes = 0;
    size_t m_nDeadBytes = 0;
};
