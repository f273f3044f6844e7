#pragma once
// The row loop over one table of an open Jet file, and the view of its current row.
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "data/jet/JetLongValue.h"
#include "data/jet/JetPages.h"
#include "data/jet/JetTable.h"

namespace data::jet {

class JetRowReader final : public values::RowView {
  public:
    // A reader of `table` from `pages`.
    JetRowReader(const JetPages& pages, JetTable& table);

    // Calls onRow for every row in the engine's scan order: page by page, slot by slot, a
    // moved row at the slot that points to it. Throws DataError when the table is damaged (a
    // row or a pointer that does not hold together, a row count that differs from the
    // table's own).
    void run(const std::function<void(values::RowView&)>& onRow);

    // The value of our column `column` in the current row, decoded from its stored bytes.
    values::Value value(std::size_t column) override;
    IntegerRead integerValue(std::size_t column, std::int64_t& n) override;
    // A number or a short TEXT value goes from the row into the store without a value of its
    // own.
    void appendValue(std::size_t column, values::RowStore& out) override;
    void appendValues(const std::size_t* columns, std::size_t count,
                      values::RowStore& out) override;

  private:
    // appendValue, called without a virtual call for each column.
    void appendField(std::size_t column, values::RowStore& out);
    // Adds the TEXT value of `size` stored bytes at `stored`.
    [[gnu::noinline]] void appendText(const unsigned char* stored, std::size_t size,
                                      values::RowStore& out);
    // Makes the row of `slot` on the page in page_ current, following a pointer to a moved
    // row; false for a slot without a row of its own (deleted, or a moved row's bytes).
    bool load(int count, int slot);
    // The moved row a pointer of 4 bytes leads to, checked and made the current row.
    void followPointer(const unsigned char* pointer, unsigned length);
    // Checks a row whole and makes it the current row; its fields are placed when read.
    void decode(const unsigned char* row, unsigned length);
    [[noreturn]] void damaged() const;

    const JetPages& pages_;
    const JetFormat& format_;  // the file's, held here for the row loop
    JetTable& table_;
    std::vector<unsigned char> page_;              // the data page being scanned
    std::vector<unsigned char> moved_;             // the page of the last moved row read
    std::uint32_t movedPage_ = 0;                  // the page in moved_, 0 for none
    std::unordered_set<std::uint32_t> movedRows_;  // moved rows delivered, page << 8 | row
    RowDecoder decoder_;                           // of the table's rows, the current one
    const unsigned char* row_ = nullptr;           // the current row's bytes
    JetLongValues longValues_;
    std::string longBytes_;
};

}  // namespace data::jet
