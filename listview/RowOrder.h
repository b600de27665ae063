// The records of the rows shown, top to bottom: an array of record indices, or the file
// order, which needs none. A view of the order; it does not own the array.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class RowOrder {
public:
    RowOrder() = default;
    // Implicit: an array of record indices is an order.
    RowOrder(std::span<const uint32_t> order) : m_pOrder(order.data()), m_nRows(order.size()) {}
    RowOrder(const std::vector<uint32_t>& order) : RowOrder(std::span<const uint32_t>(order)) {}
    // Rows 0..nRows-1 showing records 0..nRows-1.
    static RowOrder FileOrder(size_t nRows) {
        RowOrder order;
        order.m_nRows = nRows;
        return order;
    }

    size_t size() const { return m_nRows; }
    bool empty() const { return m_nRows == 0; }
    bool IsFileOrder() const { return m_pOrder == nullptr; }
    uint32_t operator[](size_t nRow) const {
        return m_pOrder != nullptr ? m_pOrder[nRow] : static_cast<uint32_t>(nRow);
    }

private:
    const uint32_t* m_pOrder = nullptr;
    size_t m_nRows = 0;
};
