#pragma once
// The tables of a fixture's JSON dump as an in-memory table source.
#include "support/Dump.h"
#include "support/MemoryTableSource.h"

namespace testsupport {

// Adds every table of `dump` to `tables`, with its column types and values as the Jet reader
// would give them.
void addDumpTables(const Dump& dump, MemoryTableSource& tables);

}  // namespace testsupport
