#pragma once
// Where an export of typed cells goes (xlsx, csv): one row after another, a cell at a time.
#include "worksheet/TypedCell.h"

namespace worksheet {

class RowWriter {
  public:
    virtual ~RowWriter() = default;
    // Writes `cell` as the next cell of the current row, in column `column`.
    virtual void putCell(int column, const TypedCell& cell) = 0;
    // Ends the current row; the next cell begins the next one.
    virtual void endRow() = 0;
    // Writes out everything held back; afterwards the file is whole. Throws WorksheetError when
    // it cannot be.
    virtual void finish() = 0;
};

}  // namespace worksheet
