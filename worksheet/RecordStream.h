#pragma once
// Writes worksheet records to an output device, one cell at a time, at the cell cursor.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "worksheet/CellCursor.h"
#include "worksheet/OutputDevice.h"

namespace worksheet {

class RecordStream {
  public:
    // The width of a row, asked afresh at every advance.
    using RowWidth = std::function<int()>;
    // The name of a column as the user reads it (UTF-8), asked only for an error message.
    using ColumnName = std::function<std::string(int column)>;

    RecordStream(OutputDevice& device, RowWidth rowWidth, ColumnName columnName);

    // Writes the BOF record; called once, first.
    void WriteBof();
    // Writes a LABEL cell holding `text` (code page 936 bytes) at the cursor, then advances.
    // A text of more than 65,527 bytes is refused before anything of it is written: a
    // WorksheetError that names the cursor's column.
    void PutTextCell(std::string_view text);
    // Writes an RK cell at the cursor, then advances; an integer the RK form cannot hold
    // exactly goes as a NUMBER cell with its exact value.
    void PutIntegerCell(std::int32_t value);
    // Writes a NUMBER cell at the cursor, then advances.
    void PutFloatCell(double value);
    // Moves the cursor to the next cell, wrapping at the row width.
    void AdvanceCell();
    // From now on the row width is `width` without asking: for rows whose width cannot change
    // while they are written.
    void holdRowWidth(int width) { heldWidth_ = width; }
    // Writes the EOF record; called once, last.
    void WriteEof();

    // The cursor, for the export run to set and read.
    CellCursor& cursor() { return cursor_; }

  private:
    OutputDevice& device_;
    RowWidth rowWidth_;
    ColumnName columnName_;
    CellCursor cursor_;
    int heldWidth_ = -1;  // none held: rowWidth_ is asked
};

}  // namespace worksheet
