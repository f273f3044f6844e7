#pragma once
// The recursive-descent parser of the SELECT statements the evaluator runs.
#include <string_view>

#include "data/sql/SqlAst.h"

namespace data::sql {

// The statement of the SQL text (UTF-8); throws DataError naming the token where parsing failed.
SelectStatement parseSelect(std::string_view sql);

}  // namespace data::sql
