#pragma once
// Writes an open result set to a new worksheet file: a heading row, then one row per record.
#include <stdexcept>
#include <string>

#include "resultset/ResultSet.h"

namespace worksheet {

// A failure of an export; its text is UTF-8 and meant for the user.
class WorksheetError : public std::runtime_error {
  public:
    explicit WorksheetError(const std::string& message) : std::runtime_error(message) {}
};

// Replaces the file `fileName` (used exactly as passed) with the rows of `resultSet`, headed by
// the column names when `withHeadings` is set, and restores the result set's position.
// Throws WorksheetError, or the result set's own error, after closing the file.
void ExportToWorksheet(const std::string& fileName, bool withHeadings,
                       resultset::ResultSet& resultSet);

}  // namespace worksheet
