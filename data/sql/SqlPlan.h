#pragma once
// A parsed statement resolved against the tables: the columns each table must deliver, the
// conditions placed at the table where they can first be tested, and the join keys.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/sql/SqlAst.h"
#include "data/sql/SqlCompare.h"
#include "data/values/ProviderType.h"
#include "data/values/TableSource.h"

namespace data::sql {

// A column one FROM table must deliver: the table's position in FROM and the column's place
// in that table's list of needed columns (TablePlan::columns).
struct NeededColumn {
    std::size_t table = 0;
    std::size_t index = 0;
};

struct ResolvedOperand {
    bool isColumn = false;
    NeededColumn column;    // when a column
    values::Value literal;  // when a constant
};

struct ResolvedCondition {
    Condition::Kind kind = Condition::Kind::Truth;
    CompareOp op = CompareOp::Equal;
    ResolvedOperand left, right;
    std::unique_ptr<ResolvedCondition> first, second;
    std::string text;          // as written, for messages
    std::uint64_t tables = 0;  // bit i: reads FROM table i
};

struct TablePlan {
    const values::TableDef* def = nullptr;
    std::vector<std::size_t> columns;  // needed column i is column columns[i] of the table
    // Conditions on this table alone, tested while it is scanned (for the first table also
    // the conditions on no table at all).
    std::vector<const ResolvedCondition*> scanFilters;
    // Conditions across tables whose last table is this one, tested once its row is bound.
    std::vector<const ResolvedCondition*> joinFilters;
    // Tables after the first: whether rows are found by a hash on needed column `keyIndex` of
    // this table, probed with the value of `probe` (a column of an earlier table).
    bool hashed = false;
    std::size_t keyIndex = 0;
    NeededColumn probe;
};

struct OrderKey {
    NeededColumn column;
    bool descending = false;
};

struct QueryPlan {
    std::vector<TablePlan> tables;                // in FROM order
    std::vector<values::ProviderColumn> columns;  // the result's columns
    std::vector<NeededColumn> outputs;            // where each result column's value comes from
    std::vector<OrderKey> orderBy;
    std::vector<std::unique_ptr<ResolvedCondition>> conjuncts;  // the WHERE's AND-ed parts
};

// Resolves every name of the statement against the tables, checks the comparisons' types and
// places the conditions; throws DataError naming the culprit.
QueryPlan planQuery(const SelectStatement& statement, std::string_view sql,
                    values::TableSource& source);

}  // namespace data::sql
