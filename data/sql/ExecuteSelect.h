#pragma once
// Runs one SELECT statement of the Jet SQL the exports use over the tables of a database.
#include <string_view>
#include <vector>

#include "data/values/ProviderType.h"
#include "data/values/RowStore.h"
#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace data::sql {

// The whole result of a query: the provider's columns and the rows in their final order.
struct QueryResult {
    std::vector<values::ProviderColumn> columns;
    values::RowStore rows;  // one cell per provider column
};

// Parses, resolves and runs the SELECT statement (UTF-8) over the tables; throws DataError with
// a Chinese message naming the culprit (syntax, unknown table or column, ambiguous column,
// mismatched comparison) or the reader's own error.
QueryResult executeSelect(values::TableSource& tables, std::string_view sqlUtf8);

}  // namespace data::sql
