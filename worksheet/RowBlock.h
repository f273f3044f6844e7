#pragma once
// The records of a block of rows made into one buffer first, then written a row at a time:
// every record still goes out as its own write calls (a head and a payload, the head alone for
// an empty text), in the same order with the same bytes, and the result set's cursor stands on
// the row whose records are being written. Making the records apart from their write calls
// keeps the code and data of the making in the processor's caches, instead of having each
// cell's making follow a system call that pushed them out.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "resultset/ResultSet.h"
#include "resultset/RowCells.h"
#include "worksheet/CellCursor.h"
#include "worksheet/RecordStream.h"

namespace worksheet {

class RowBlock final : public resultset::CellSink {
  public:
    // A block of at least this many bytes of records ends with the row that reaches it.
    static constexpr std::size_t kBlockBytes = std::size_t{16} << 10;
    // Room for a block, and for any one cell (a LABEL of the longest text) besides.
    static constexpr std::size_t kRoomBytes = std::size_t{128} << 10;

    // Writes the cells of rows `width` cells wide at the cursor of `stream`, to its device.
    RowBlock(RecordStream& stream, int width);
    RowBlock(const RowBlock&) = delete;
    RowBlock& operator=(const RowBlock&) = delete;

    // Writes every row from the current one to the last, each cell as `readAs` reads its
    // column, and moves the result set past each row once its records are written. An error
    // of reading a cell, or a text too long, comes once every record before that cell is
    // written, with the cursor on that cell's row, as when each cell is written as it is read.
    void writeRows(resultset::ResultSet& resultSet, const std::vector<resultset::ReadAs>& readAs);

    void integerCell(std::int32_t value) override;
    void doubleCell(double value) override;
    void textCell(std::string_view text) override;
    // Converted to code page 936 straight into the buffer.
    void utf8TextCell(std::string_view utf8) override;

  private:
    // Where the records of a row end in the buffer.
    struct RowEnd {
        std::size_t bytes;
        std::size_t pieces;
    };

    // Reads rows into the buffer, from the current one on, then writes them.
    void writeBlock(resultset::ResultSet& resultSet, const std::vector<resultset::ReadAs>& readAs);
    // Room for a record of `bytes` bytes: true when it fits; in the current row the buffer is
    // written out first when it does not; in a row ahead of it, false, and that row is left for
    // a block of its own.
    bool room(std::size_t bytes);
    // Put the records of the cell at the cursor into the room made for them, and move on.
    template <std::size_t HeadBytes, std::size_t PayloadBytes>
    void putRecord(const std::array<records::Byte, HeadBytes>& head,
                   const std::array<records::Byte, PayloadBytes>& payload);
    void putLabel(std::uint16_t size);
    // Writes everything in the buffer (the current row's records) and empties it.
    void flush();
    // Puts back the buffer and the cursor as they were before the row being read.
    void dropRow();

    RecordStream& stream_;
    OutputDevice& device_;
    CellCursor& cursor_;
    int width_;
    std::unique_ptr<unsigned char[]> bytes_;
    std::unique_ptr<std::uint16_t[]> sizes_;  // of each write, in order
    std::size_t used_ = 0;                    // bytes of the buffer made
    std::size_t pieces_ = 0;                  // writes made
    std::vector<RowEnd> rowEnds_;             // of the rows made whole in this block
    RowEnd rowStart_{0, 0};                   // where the row being read started
    CellCursor rowCursor_;                    // the cursor at its start
    bool current_ = true;                     // whether the row being read is the current row
    bool spilled_ = false;                    // a row ahead did not fit: its cells are left out
};

}  // namespace worksheet
