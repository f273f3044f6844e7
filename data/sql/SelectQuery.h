#pragma once
// Runs one SELECT statement of the Jet SQL the exports use over the tables of a database.
#include <string_view>
#include <vector>

#include "DataType.h"
#include "TableSource.h"
#include "Value.h"

namespace data {

// The whole result of a query: the provider's columns and the rows in their final order.
struct QueryResult {
    std::vector<ProviderColumn> columns;
    std::vector<std::vector<Value>> rows;
};

// Parses, resolves and runs the SELECT statement (UTF-8) over the tables; throws DataError with
// a Chinese message naming the culprit (syntax, unknown table or column, ambiguous column,
// mismatched comparison) or the reader's own error.
QueryResult executeSelect(TableSource& tables, std::string_view sqlUtf8);

}  // namespace data
