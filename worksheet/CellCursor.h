#pragma once
// The cell cursor of one export run: where the next cell lands.
#include <cstdint>

namespace worksheet {

struct CellCursor {
    std::uint16_t row = 0;
    std::uint16_t column = 0;

    // Steps to the next cell of a row `columnCount` cells wide, wrapping to the next row.
    void advance(int columnCount) {
        if (static_cast<int>(column) == columnCount - 1) {
            ++row;
            column = 0;
        } else {
            ++column;
        }
    }
};

}  // namespace worksheet
