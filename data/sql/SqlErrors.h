#pragma once
// The user-facing errors of the SQL evaluator, worded in one place.
#include <string_view>

#include "data/DataError.h"

namespace data::sql {

// A syntax error near `culprit` (the token as written; empty at the end of the text).
DataError syntaxError(std::string_view culprit);
// A syntax error with its own wording, such as an unclosed quote.
DataError syntaxErrorDetail(std::string_view detail, std::string_view culprit);
// A FROM table that the database does not hold.
DataError unknownTable(std::string_view name);
// A table named twice in FROM.
DataError duplicateTable(std::string_view name);
// A column (as written, perhaps qualified) that no FROM table holds.
DataError unknownColumn(std::string_view name);
// An unqualified column present in more than one FROM table.
DataError ambiguousColumn(std::string_view name);
// A comparison (or condition) whose operands cannot be compared; `expression` as written.
DataError typeMismatch(std::string_view expression);

}  // namespace data::sql
