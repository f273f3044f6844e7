#pragma once
// The parsed form of a SELECT statement, before its names are resolved against the tables.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "data/values/Value.h"

namespace data::sql {

// A column as written: `column` or `table.column`.
struct ColumnName {
    std::string table;  // empty when unqualified
    std::string column;
    std::string written;  // the text as it stands in the SQL, for messages
};

// One side of a comparison: a column or a constant.
struct Operand {
    enum class Kind { Column, Literal };
    Kind kind = Kind::Literal;
    ColumnName column;
    values::Value literal;  // Null for the constant NULL
    std::size_t begin = 0, end = 0;
};

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };

struct Condition {
    enum class Kind {
        Compare,    // left op right
        And,        // first AND second
        Or,         // first OR second
        Not,        // NOT first
        IsNull,     // left IS NULL
        IsNotNull,  // left IS NOT NULL
        Truth,      // left alone, true when it is a non-zero number
    };
    Kind kind = Kind::Truth;
    CompareOp op = CompareOp::Equal;
    Operand left, right;
    std::unique_ptr<Condition> first, second;
    std::size_t begin = 0, end = 0;  // byte range in the SQL, for messages
};

struct SelectItem {
    bool star = false;      // `*` or `table.*`
    std::string starTable;  // the table of `table.*`; empty for `*`
    ColumnName column;      // when not a star
    std::string alias;      // empty when none was given
};

struct OrderItem {
    ColumnName name;  // a column or a select-list alias
    bool descending = false;
};

struct TableName {
    std::string name;
    std::string written;
};

struct SelectStatement {
    std::vector<SelectItem> items;
    std::vector<TableName> tables;
    std::unique_ptr<Condition> where;  // null when there is no WHERE
    std::vector<OrderItem> orderBy;
};

}  // namespace data::sql
