#pragma once
// Compact text forms of a query's result, for comparing results in test tables.
#include <QString>

#include "data/sql/ExecuteSelect.h"

namespace testsupport {

// One value: NULL, true/false, numbers as written, "$1.5" for currency, "d:40000.5" for a date,
// "dec:1.20" for a decimal, texts as they are, "0x0a0b" for bytes, "g:..." (hex) for a GUID.
QString valueText(const data::values::Value& value);
// The rows, cells joined by "|", rows by ";".
QString rowsText(const data::sql::QueryResult& result);
// The column names joined by "|".
QString columnNamesText(const data::sql::QueryResult& result);

}  // namespace testsupport
