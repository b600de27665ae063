// What a list shows, asked for as it paints: the number of rows and the texts of the rows
// in view. A list window keeps no row of its own; whoever holds the rows answers here, on
// the window's thread. Plain C++, so that both sides of the Windows seam include it.
#pragma once

#include <string_view>

// How a row stands out from the others, painted by each list in a quiet colour of its own.
enum class RowShade : unsigned char {
    None,
    Problem,  // the row needs a repair, or stands out of time order
    Flagged,  // the record carries a status flag worth seeing (an alarm level, Q or P)
};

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
    // How the row stands out; asked for the rows in view only, after PrepareRows.
    virtual RowShade ShadeOf(int nRow) {
        (void)nRow;
        return RowShade::None;
    }
    // Why the row stands out, for its tooltip; empty for none. Valid until the next call.
    virtual std::string_view RowTip(int nRow) {
        (void)nRow;
        return {};
    }

protected:
    ~RowSource() = default;
};
