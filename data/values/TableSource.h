#pragma once
// The tables a query reads: their definitions and a row-by-row scan with lazy field decoding.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/values/RowStore.h"
#include "resultset/FileIdentity.h"
#include "data/values/Value.h"

namespace data::values {

// Column types of a Jet 4.0 table.
enum class JetType {
    Boolean,
    Byte,
    Int,
    Long,
    Money,
    Float,
    Double,
    DateTime,
    Binary,
    Text,
    Ole,
    Memo,
    Guid,
    Numeric
};

struct TableColumn {
    std::string name;  // UTF-8
    JetType type = JetType::Text;
    bool fixedLength = false;
    bool autoNumber = false;
    int precision = 0;  // NUMERIC only
    int scale = 0;      // NUMERIC only
};

struct TableDef {
    std::string name;  // UTF-8, as stored
    std::vector<TableColumn> columns;
};

// The current row of a scan; a value is decoded only when asked for.
class RowView {
  public:
    virtual ~RowView() = default;
    // The value of column `column` (an index into TableDef::columns); throws DataError.
    virtual Value value(std::size_t column) = 0;
    // Adds the value of column `column` to the row being made in `out`, as value() gives it; a
    // source may do so without making a value of its own.
    virtual void appendValue(std::size_t column, RowStore& out) { out.append(value(column)); }
    // What integerValue() found.
    enum class IntegerRead { Null, Number, Other };
    // The value of a column (of a BYTE, INTEGER or LONG column, as a rule) as a number in `n`:
    // Number, Null, or Other when the value is not an integer. Throws as value() does.
    virtual IntegerRead integerValue(std::size_t column, std::int64_t& n) {
        const Value v = value(column);
        n = v.number();
        if (v.kind() == Value::Kind::Integer) return IntegerRead::Number;
        return v.isNull() ? IntegerRead::Null : IntegerRead::Other;
    }
    // Adds the values of `count` columns, as appendValue() would one after the other.
    virtual void appendValues(const std::size_t* columns, std::size_t count, RowStore& out) {
        for (std::size_t i = 0; i < count; ++i) appendValue(columns[i], out);
    }
};

class TableSource {
  public:
    virtual ~TableSource() = default;
    // The user tables, in catalog order.
    virtual std::vector<std::string> tableNames() const = 0;
    // The table of that name (compared without regard to case), or nullptr.
    virtual const TableDef* findTable(std::string_view name) const = 0;
    // Calls onRow for every row in physical order; the view is valid only during the call.
    // Throws DataError when the table cannot be read whole.
    virtual void scan(const TableDef& table, const std::function<void(RowView&)>& onRow) = 0;
    // The files the tables are read from; none by default.
    virtual std::vector<resultset::FileIdentity> files() const { return {}; }
};

}  // namespace data::values
