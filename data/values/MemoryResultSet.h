#pragma once
// A result set held whole in memory: typed columns, the rows in a compact store and a row cursor.
#include <string>
#include <string_view>
#include <vector>

#include "data/values/FieldAccess.h"
#include "data/values/RowStore.h"
#include "data/values/Value.h"
#include "resultset/ResultSet.h"

namespace data::values {

class MemoryResultSet : public resultset::ResultSet {
  public:
    using Row = std::vector<Value>;

    MemoryResultSet() = default;
    MemoryResultSet(std::vector<Column> columns, const std::vector<Row>& rows);
    // Takes the rows over; the store has one cell per column.
    MemoryResultSet(std::vector<Column> columns, RowStore rows);

    std::size_t rowCount() const { return rows_.size(); }
    // The bytes the rows take on the heap.
    std::size_t heldBytes() const { return rows_.heldBytes(); }
    // The current row's index (rowCount() when past the last row).
    std::size_t position() const { return position_; }
    // Moves to a row by index; an index past the last row sets the end flag.
    void moveTo(std::size_t row);
    Value value(int column) const;

    int columnCount() const override;
    std::string columnName(int column) const override;
    resultset::DataType columnType(int column) const override;
    std::int32_t valueAsInteger(int column) const override;
    double valueAsDouble(int column) const override;
    std::string valueAsText(int column) const override;
    bool valueIsNull(int column) const override;
    bool valueAsBoolean(int column) const override;
    std::string valueAsUnicodeText(int column) const override;
    bool readsWholeRows() const override;
    void readRow(const std::vector<resultset::ReadAs>& readAs,
                 resultset::CellSink& sink) const override;
    // A row read ahead has its dates' texts made in the LC_TIME locale as the last readRow()
    // found it.
    bool readRowAhead(std::size_t ahead, const std::vector<resultset::ReadAs>& readAs,
                      resultset::CellSink& sink) const override;
    void first() override;
    void next() override;
    bool eof() const override;
    void disableControls() override;
    void enableControls() override;
    bool controlsDisabled() const override;
    resultset::Bookmark bookmark() const override;
    bool bookmarkValid(const resultset::Bookmark& mark) const override;
    void gotoBookmark(const resultset::Bookmark& mark) override;

  private:
    // Throws unless `column` is a column and there is a current row, in that order.
    void check(int column) const;
    // The column `index`; throws "列序号超出范围" when there is none.
    const Column& column(int index) const;
    // The cell of row `row` and column `c` (both there) as readRow reads it.
    std::int32_t integerAt(std::size_t row, std::size_t c) const;
    double doubleAt(std::size_t row, std::size_t c) const;
    std::string_view textAt(std::size_t row, std::size_t c) const;
    // Reads row `row` (there, and readAs no wider than the columns) as readRow reads it.
    void readRowAt(std::size_t row, const std::vector<resultset::ReadAs>& readAs,
                   resultset::CellSink& sink) const;

    std::vector<Column> columns_;
    // Per column, 1 where its values read as numbers by the general rules alone.
    std::vector<unsigned char> numeric_;
    RowStore rows_;
    std::size_t position_ = 0;
    int disableCount_ = 0;
    // The text of the cell readRow hands on, made again for every cell in the same room.
    mutable std::string text_;
};

}  // namespace data::values
