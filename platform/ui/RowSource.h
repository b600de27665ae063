// What a list shows, asked for as it paints: the number of rows and the texts of the rows
// in view. A list window keeps no row of its own; whoever holds the rows answers here, on
// the window's thread. Plain C++, so that both sides of the Windows seam include it.
#pragma once

#include <string_view>

class RowSource {
public:
    virtual int RowCount() const = 0;
    // Rows nFirst..nLast (within RowCount) are about to be asked for: a source may make
    // their texts at once rather than cell by cell.
    virtual void PrepareRows(int nFirst, int nLast) {
        (void)nFirst;
        (void)nLast;
    }
    // The text of a cell of a row below RowCount(); an unknown cell is empty. It stays
    // valid until the next call on this source.
    virtual std::string_view CellText(int nRow, int nColumn) = 0;

protected:
    ~RowSource() = default;
};
