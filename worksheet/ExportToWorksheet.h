#pragma once
// Writes an open result set to a new worksheet file: a heading row, then one row per record.
#include <string>

#include "resultset/ResultSet.h"
#include "worksheet/ExportOptions.h"
#include "worksheet/WorksheetError.h"

namespace worksheet {

// Replaces the file `fileName` (used exactly as passed) with the rows of `resultSet`, headed by
// the column names when `options.withHeadings` is set, and restores the result set's position. The
// rows go into a new file that takes the name only when it is complete: on any failure an old
// file of that name stays as it was and no part of the new one is left. The result set's own
// source files (the database) are never replaced. Throws WorksheetError,
// or the result set's own error, after closing the file.
void ExportToWorksheet(const std::string& fileName, const ExportOptions& options,
                       resultset::ResultSet& resultSet);

}  // namespace worksheet
