#pragma once
// Where a table's columns lie in its stored rows, and the guarded decoding of one row.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "data/jet/JetFormat.h"
#include "data/jet/JetNumbers.h"

namespace data::jet {

// Where one column's value lies in a stored row.
struct ColumnPlace {
    bool fixed = false;
    unsigned number = 0;     // bit of the row's null mask (deleted columns counted)
    unsigned varNumber = 0;  // entry of the row's variable-offset table (variable columns)
    unsigned offset = 0;     // start within the fixed area (fixed columns)
    unsigned size = 0;       // bytes of a fixed column; most bytes of a variable one (0: any)
    unsigned exact = 0;      // bytes every value of a variable column has (0: any)
};

struct RowLayout {
    unsigned maxColumns = 0;           // columns a row may hold, deleted ones counted
    bool variableTable = false;        // rows end with a table of variable-column offsets
    std::vector<ColumnPlace> columns;  // one per column read
};

// A column's value in a stored row: `size` bytes from `start` of the row, or NULL.
struct JetField {
    std::uint16_t start = 0;
    std::uint16_t size = 0;
    // The column's bit of the row's null mask: set when the row holds a value, clear for NULL.
    // A BOOLEAN column has no bytes, and this bit is its value.
    bool maskBit = false;
};

// Decodes the row of `length` bytes at `row`, stored as `format` stores rows, into one field per
// layout column; false when the row's own structure does not hold together (column count, null
// mask, offset table, fixed columns outside the fixed area), so nothing is read outside the row.
bool decodeRow(const JetFormat& format, const unsigned char* row, std::size_t length,
               const RowLayout& layout, JetField* fields);

// decodeRow for the rows of one table, row after row: what depends on the row's column count
// only (where its fixed columns end) is worked out once for each count met in turn, not per row.
// What a variable column is checked by in a row that holds every column.
struct VariableCheck {
    unsigned maskByte = 0;   // of the null mask
    unsigned maskBit = 0;    // within that byte
    unsigned varNumber = 0;  // entry of the offset table
    unsigned most = 0;       // the most bytes its value may have
    unsigned exact = 0;      // the bytes every value has (0: any)
};

class RowDecoder {
  public:
    RowDecoder(const JetFormat& format, const RowLayout& layout);
    // As decodeRow.
    bool decode(const unsigned char* row, std::size_t length, JetField* fields);
    // Makes the same checks of the row as decode(), and keeps it for field(): a field is placed
    // only when asked for. False when the row does not hold together.
    bool check(const unsigned char* row, std::size_t length);
    // The field of layout column `column` in the row last checked whole by check(), as
    // decode() would have given it.
    JetField field(std::size_t column) const {
        JetField f;
        const ColumnPlace& place = layout_.columns[column];
        if (place.number >= rowColumns_) return f;
        f.maskBit = (mask_[place.number / 8] & (1u << (place.number % 8))) != 0;
        if (!f.maskBit) return f;
        if (place.fixed) {
            if (place.size != 0) {  // a BOOLEAN's value is its mask bit
                f.start = static_cast<std::uint16_t>(countSize_ + place.offset);
                f.size = static_cast<std::uint16_t>(place.size);
            }
            return f;
        }
        const unsigned from = offsetEntry(place.varNumber);
        f.start = static_cast<std::uint16_t>(from);
        f.size = static_cast<std::uint16_t>(offsetEntry(place.varNumber + 1) - from);
        return f;
    }

  private:
    // Entry `entry` of the checked row's offset table.
    unsigned offsetEntry(unsigned entry) const {
        const unsigned char* p = entries_ - offsetSize_ * entry;
        return offsetSize_ == 2 ? readU16(p) : p[0];
    }

    const RowLayout& layout_;
    std::size_t countSize_;
    std::size_t offsetSize_;
    std::vector<VariableCheck> variable_;  // of the layout's variable columns, in its order
    unsigned highestNumber_ = 0;           // the highest column number of the layout
    // The row last checked: its null mask, its offset table's first entry, its column count
    // (0: none).
    const unsigned char* mask_ = nullptr;
    const unsigned char* entries_ = nullptr;
    unsigned rowColumns_ = 0;
    unsigned endFor_ = 0;       // the column count fixedEnd_ was worked out for (0: none yet)
    std::size_t fixedEnd_ = 0;  // where the fixed columns among the first endFor_ end
};

}  // namespace data::jet
