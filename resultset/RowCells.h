#pragma once
// Reading the cells of a whole row at once, for an export that takes every cell of every row:
// each cell is read as the export asks and handed on at once, with no check and no text object
// of its own per cell.
#include <cstdint>
#include <string_view>

#include "resultset/Cp936.h"

namespace resultset {

// How a cell is read: as valueAsInteger, valueAsDouble or valueAsText read it.
enum class ReadAs : unsigned char { Integer, Double, Text };

// Takes the cells of a row, one at a time, in column order.
class CellSink {
  public:
    virtual ~CellSink() = default;
    virtual void integerCell(std::int32_t value) = 0;
    virtual void doubleCell(double value) = 0;
    // The text as code page 936 bytes; the bytes are valid only during the call.
    virtual void textCell(std::string_view text) = 0;
    // A text given as UTF-8, taken as textCell() takes its conversion to code page 936
    // (toCp936); a sink may convert it straight to where it keeps it.
    virtual void utf8TextCell(std::string_view utf8) { textCell(toCp936(utf8)); }
};

}  // namespace resultset
