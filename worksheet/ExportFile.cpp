/*
 * Hands an export to the writer of the format chosen in the options. The file name, options and
 * result set go through unchanged, and an error thrown by a writer reaches the caller.
 */
#include "worksheet/ExportFile.h"

#include "worksheet/ExportToWorksheet.h"
#include "worksheet/TypedExport.h"

namespace worksheet {

void exportToFile(const std::string& fileName, const ExportOptions& options,
                  resultset::ResultSet& resultSet) {
    // The one place that picks the writer of a format.
    switch (options.format) {
        case OutputFormat::Xls:
            ExportToWorksheet(fileName, options, resultSet);
            return;
        case OutputFormat::Xlsx:
            ExportToXlsx(fileName, options, resultSet);
            return;
        case OutputFormat::Csv:
            ExportToCsv(fileName, options, resultSet);
            return;
    }
}

}  // namespace worksheet
