#pragma once
// Writes worksheet records to an output device, one cell at a time, at the cell cursor; the
// cell writers are inline, since an export calls one for every cell.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "worksheet/CellCursor.h"
#include "worksheet/OutputDevice.h"
#include "worksheet/Records.h"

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
    void PutTextCell(std::string_view text) {
        if (text.size() > records::kMaxLabelText) refuseText();
        const auto head = records::labelHead(cursor_.row, cursor_.column,
                                             static_cast<std::uint16_t>(text.size()));
        device_.write(head.data(), head.size());
        if (!text.empty())
            device_.write(reinterpret_cast<const unsigned char*>(text.data()), text.size());
        AdvanceCell();
    }
    // Writes an RK cell at the cursor, then advances; an integer the RK form cannot hold
    // exactly goes as a NUMBER cell with its exact value.
    void PutIntegerCell(std::int32_t value) {
        if (!records::fitsRk(value)) {
            PutFloatCell(static_cast<double>(value));  // every 32-bit integer is exact as a double
            return;
        }
        const auto head = records::rkHead(cursor_.row, cursor_.column);
        const auto payload = records::rkValue(value);
        device_.write(head.data(), head.size());
        device_.write(payload.data(), payload.size());
        AdvanceCell();
    }
    // Writes a NUMBER cell at the cursor, then advances.
    void PutFloatCell(double value) {
        const auto head = records::numberHead(cursor_.row, cursor_.column);
        const auto payload = records::doubleValue(value);
        device_.write(head.data(), head.size());
        device_.write(payload.data(), payload.size());
        AdvanceCell();
    }
    // Moves the cursor to the next cell, wrapping at the row width.
    void AdvanceCell() { cursor_.advance(heldWidth_ >= 0 ? heldWidth_ : rowWidth_()); }
    // From now on the row width is `width` without asking: for rows whose width cannot change
    // while they are written.
    void holdRowWidth(int width) { heldWidth_ = width; }
    // Writes the EOF record; called once, last.
    void WriteEof();

    // The cursor, for the export run to set and read.
    CellCursor& cursor() { return cursor_; }
    // The device the records go to.
    OutputDevice& device() { return device_; }
    // Throws the WorksheetError of a text too long for the cursor's column.
    [[noreturn]] void refuseText() const;

  private:
    OutputDevice& device_;
    RowWidth rowWidth_;
    ColumnName columnName_;
    CellCursor cursor_;
    int heldWidth_ = -1;  // none held: rowWidth_ is asked
};

}  // namespace worksheet
