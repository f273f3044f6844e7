#pragma once
// Writes an open result set to a new xlsx or csv file: the rows, columns and heading row of the
// worksheet export, with every character of the texts and the types of the values kept.
#include <string>

#include "resultset/ResultSet.h"
#include "worksheet/ExportOptions.h"
#include "worksheet/WorksheetError.h"

namespace worksheet {

// Replaces the file `fileName` (used exactly as passed) with an xlsx workbook of one sheet: the
// column names as the heading row when `options.withHeadings` is set, then one row per record,
// and restores the result set's position (`options.format` is not looked at). Refuses and
// replaces files as ExportToWorksheet does: on any failure an old file of that name stays as it
// was and nothing of the new one is left. Throws WorksheetError, or the result set's own error,
// after closing the file; before anything else, the error of the xlsx writer's loader
// (XlsxFileLoader.h) when its code cannot be had.
void ExportToXlsx(const std::string& fileName, const ExportOptions& options,
                  resultset::ResultSet& resultSet);

// The same rows as a csv file (UTF-8 with a byte-order mark, CRLF, RFC 4180 quoting), the
// values in the forms the xlsx file holds and shows.
void ExportToCsv(const std::string& fileName, const ExportOptions& options,
                 resultset::ResultSet& resultSet);

}  // namespace worksheet
