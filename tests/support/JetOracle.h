#pragma once
// The fixtures' JSON dumps as values of the data layer, for comparing what the reader gives.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

#include "data/values/TableSource.h"
#include "data/values/Value.h"

namespace testsupport {

// The value the dump holds for a column of that dump type ("LONG", "MEMO", ...).
data::values::Value expectedValue(const QString& dumpType, const QJsonValue& value);

// Our column type for a dump type name.
data::values::JetType jetTypeOfDump(const QString& dumpType);

// A readable form of a value for failure messages.
QString describe(const data::values::Value& value);

// Every row of the table, every column decoded, in scan order.
std::vector<std::vector<data::values::Value>> readAllRows(data::values::TableSource& source,
                                                          const data::values::TableDef& table);

}  // namespace testsupport
