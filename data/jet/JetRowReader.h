#pragma once
// The row loop over one table of an open Jet 4.0 file, and the view of its current row.
#include <cstdint>
#include <functional>
#include <vector>

#include "data/jet/JetTable.h"

namespace data::jet {

class JetRowReader final : public values::RowView {
  public:
    // A reader of `table` on `mdb`; `pageCount` is the number of pages of the file.
    JetRowReader(MdbHandle* mdb, JetTable& table, std::uint64_t pageCount);

    // Calls onRow for every row in physical order; throws DataError when the table is damaged
    // (a row that cannot be read, or a row count that differs from the table's own).
    void run(const std::function<void(values::RowView&)>& onRow);

    // The value of our column `column` in the current row, decoded from its stored bytes.
    values::Value value(std::size_t column) override;

  private:
    // Cracks every live row of the data page in libmdb's buffer into fields_; returns how many.
    std::size_t crackPage();
    // The bytes of a MEMO or OLE value, read through its page chain up to the declared length.
    std::string longValue(const MdbField& field, MdbColumn* column);
    [[noreturn]] void damaged() const;

    MdbHandle* mdb_;
    JetTable& table_;
    std::uint64_t pageCount_;
    std::size_t width_;
    std::vector<MdbField> fields_;      // width_ fields per cracked row of the current page
    const MdbField* row_ = nullptr;     // the current row's fields
    std::vector<unsigned char> chunk_;  // where libmdb copies each piece of a long value
};

}  // namespace data::jet
