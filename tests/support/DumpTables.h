#pragma once
// The tables of a fixture's JSON dump as an in-memory table source.
#include <QJsonObject>

#include "support/MemoryTableSource.h"

namespace testsupport {

// Adds every table of the dump ("club.json" parsed) to `tables`, with its column types and
// values as the Jet reader would give them.
void addDumpTables(const QJsonObject& dump, MemoryTableSource& tables);

}  // namespace testsupport
