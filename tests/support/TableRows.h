#pragma once
// A table read whole through a table source, and a readable form of a value for the messages
// of tests that compare what the reader gives with what they expect.
#include <QString>

#include <vector>

#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace testsupport {

// Every row of the table, every column decoded, in scan order.
std::vector<std::vector<data::values::Value>> readAllRows(data::values::TableSource& source,
                                                          const data::values::TableDef& table);

// A readable form of a value for failure messages.
QString describe(const data::values::Value& value);

}  // namespace testsupport
