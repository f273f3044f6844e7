#pragma once
// Writes an open result set to a new file in the format its options name.
#include <string>

#include "resultset/ResultSet.h"
#include "worksheet/ExportOptions.h"

namespace worksheet {

// Replaces the file `fileName` (used exactly as passed) with the rows of `resultSet`, written
// by the writer of `options.format`, as that writer promises (ExportToWorksheet for Xls).
void exportToFile(const std::string& fileName, const ExportOptions& options,
                  resultset::ResultSet& resultSet);

}  // namespace worksheet
